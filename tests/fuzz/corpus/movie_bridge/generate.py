#!/usr/bin/env python3
"""Writes the seed movies for the served-movie rewriting fuzz target into this folder."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def tag(code, payload):
    if len(payload) < 0x3F:
        return struct.pack("<H", code << 6 | len(payload)) + payload
    return struct.pack("<HI", code << 6 | 0x3F, len(payload)) + payload


FRAME_HEADER = b"\x00" + struct.pack("<HH", 12 << 8, 2)
COLOUR = tag(9, b"\x12\x34\x56")
STOP = tag(12, b"\x07\x00")
SHOW_FRAME = tag(1, b"")
END = tag(0, b"")


def movie(signature, body, version):
    stored = zlib.compress(body) if signature == b"CWS" else body
    return signature + bytes([version]) + struct.pack("<I", 8 + len(body)) + stored


TWO_FRAMES = FRAME_HEADER + COLOUR + STOP + SHOW_FRAME + tag(2, bytes(80)) + SHOW_FRAME + END
SEEDS = {
    "plain_v5.swf": movie(b"FWS", TWO_FRAMES, 5),
    "compressed_v8.swf": movie(b"CWS", TWO_FRAMES, 8),
    "metadata_v8.swf": movie(b"FWS", FRAME_HEADER + tag(69, b"\x10\x00\x00\x00") + tag(77, b"x" * 100) + COLOUR + SHOW_FRAME + END, 8),
    "avm2_v10.swf": movie(b"CWS", FRAME_HEADER + tag(69, b"\x08\x00\x00\x00") + COLOUR + SHOW_FRAME + END, 10),
    "no_show_frame.swf": movie(b"FWS", FRAME_HEADER + COLOUR + END, 6),
    "cut_in_first_frame.swf": movie(b"FWS", TWO_FRAMES, 6)[:20],
    "long_tag_past_end.swf": movie(b"FWS", FRAME_HEADER + struct.pack("<HI", 2 << 6 | 0x3F, 0x7FFFFFFF) + END, 6),
}

for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
