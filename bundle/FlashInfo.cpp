#include "FlashInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "Error.h"
#include "Inflate.h"
#include "InputFile.h"

namespace kel {

namespace {

// SetBackgroundColor (tag code 9, length 3) as a short tag header, little-endian.
constexpr uint8_t kTagFirst = 0x43;
constexpr uint8_t kTagSecond = 0x02;
// Compressed input is read in pieces this size, so a large movie is never read whole.
constexpr size_t kInputChunk = 4096;

// The texts the player shows for a movie it cannot open.
std::string MovieOpenFailure(const std::string& path, const char* reason) {
    return Format("Cannot open file \"%s\". %s", path.c_str(), reason);
}

void ReadExact(InputFile& file, uint8_t* buf, size_t size) {
    if (file.Read(buf, size) != size)
        throw Error(Format("Stream read error in \"%s\"", file.Path().c_str()));
}

// Inflates the zlib stream that `read` supplies until `count` bytes are out, and no further.
std::vector<uint8_t> InflateHead(const InflateReader& read, int64_t count) {
    if (count <= 0)
        throw Error(Format("Nothing to inflate (%lld bytes asked)", static_cast<long long>(count)));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Error("Cannot start zlib inflation");
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> end(&zs, inflateEnd);

    std::vector<uint8_t> out(static_cast<size_t>(count));
    std::array<uint8_t, kInputChunk> in;
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(count);
    while (zs.avail_out > 0) {
        if (zs.avail_in == 0) {
            zs.next_in = in.data();
            zs.avail_in = static_cast<uInt>(read(in.data(), in.size()));
            if (zs.avail_in == 0)
                throw Error("Compressed movie data ends early");
        }
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END && zs.avail_out > 0)
            throw Error(Format("Compressed movie data inflates to fewer than %lld bytes",
                               static_cast<long long>(count)));
        if (rc != Z_OK && rc != Z_STREAM_END)
            throw Error("Compressed movie data is damaged");
    }
    return out;
}

// Reads the body buffer front to back; reading past its end fails like a short file read.
class BodyReader {
  public:
    explicit BodyReader(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}

    uint8_t Next() {
        Skip(1);
        return FBytes[FPos - 1];
    }
    void Skip(size_t count) {
        if (count > FBytes.size() - FPos)
            throw Error("Movie header ends early");
        FPos += count;
    }
    bool AtEnd() const { return FPos >= FBytes.size(); }

  private:
    const std::vector<uint8_t>& FBytes;
    size_t FPos = 0;
};

// The first body bytes: inflated as far as the header's length allows for "CWS", else as stored.
std::vector<uint8_t> ReadBody(InputFile& file, const TSwfHeader& header) {
    if (std::string_view(header.Signature.data()) == "CWS") {
        // In 64 bits, so that a length that is negative as a 32-bit number stays negative.
        const int64_t count = std::min<int64_t>(int64_t{header.FileLength} - 8, kSwfHeadSize);
        return InflateHead([&file](uint8_t* buf, size_t size) { return file.Read(buf, size); },
                           count);
    }
    std::vector<uint8_t> body(kSwfHeadSize);
    ReadExact(file, body.data(), body.size());
    return body;
}

// Scans pair by pair: a 0x43 that is the second byte of a pair is not the start of another.
bool FindBackgroundTag(BodyReader& body) {
    do {
        if (body.Next() == kTagFirst && body.Next() == kTagSecond)
            return true;
    } while (!body.AtEnd());
    return false;
}

void ReadHeaderFields(InputFile& file, TSwfHeader& header) {
    ReadExact(file, reinterpret_cast<uint8_t*>(header.Signature.data()), 3);
    ReadExact(file, &header.Version, 1);
    uint8_t length[4];
    ReadExact(file, length, sizeof length);
    header.FileLength = static_cast<int32_t>(length[0] | length[1] << 8 | length[2] << 16 |
                                             static_cast<uint32_t>(length[3]) << 24);
}

// The colour of a SetBackgroundColor tag within the head, found by the pair scan; nullopt when
// the scan ends without one.
std::optional<uint32_t> ScanHeadForColour(const std::vector<uint8_t>& bytes) {
    BodyReader body(bytes);
    body.Skip(SwfFrameHeaderSize(body.Next()) - 1);
    if (!FindBackgroundTag(body))
        return std::nullopt;
    const uint32_t red = body.Next();
    const uint32_t green = body.Next();
    const uint32_t blue = body.Next();
    return red << 16 | green << 8 | blue;
}

// The body after the 8-byte header, read front to back from the file: as stored, or for "CWS"
// inflated piece by piece as far as it is read, skipped bytes included, and no further.
class BodyStream {
  public:
    BodyStream(const InputFile& file, bool compressed) : FFile(file), FCompressed(compressed) {
        if (compressed && inflateInit(&FZip) != Z_OK)
            throw Error("Cannot start zlib inflation");
    }
    ~BodyStream() {
        if (FCompressed)
            inflateEnd(&FZip);
    }
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    // Exactly `size` bytes; false when the body ends first or does not inflate.
    bool Read(uint8_t* out, size_t size) {
        if (FCompressed)
            return Inflate(out, size);
        if (!FFile.Holds(FOffset, size) || !FFile.ReadAt(FOffset, out, size))
            return false;
        FOffset += size;
        return true;
    }

    bool Skip(uint64_t size) {
        if (!FCompressed) {
            if (!FFile.Holds(FOffset, size))
                return false;
            FOffset += size;
            return true;
        }
        std::array<uint8_t, kInputChunk> scratch;
        while (size > 0) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, scratch.size()));
            if (!Inflate(scratch.data(), piece))
                return false;
            size -= piece;
        }
        return true;
    }

  private:
    bool Inflate(uint8_t* out, size_t size) {
        FZip.next_out = out;
        FZip.avail_out = static_cast<uInt>(size);
        while (FZip.avail_out > 0) {
            if (FZip.avail_in == 0) {
                const size_t piece =
                    static_cast<size_t>(std::min<uint64_t>(FIn.size(), FFile.Size() - FOffset));
                if (FOffset >= FFile.Size() || !FFile.ReadAt(FOffset, FIn.data(), piece))
                    return false;
                FOffset += piece;
                FZip.next_in = FIn.data();
                FZip.avail_in = static_cast<uInt>(piece);
            }
            const int rc = inflate(&FZip, Z_NO_FLUSH);
            if (rc != Z_OK && !(rc == Z_STREAM_END && FZip.avail_out == 0))
                return false;
        }
        return true;
    }

    const InputFile& FFile;
    const bool FCompressed;
    uint64_t FOffset = 8;
    z_stream FZip{};
    std::array<uint8_t, kInputChunk> FIn;
};

// The colour of the first SetBackgroundColor tag of the first frame, found by walking its tags
// as the format defines them; nullopt when the frame has none or the body ends or breaks first.
std::optional<uint32_t> WalkFirstFrameForColour(const InputFile& file, bool compressed) {
    BodyStream body(file, compressed);
    uint8_t first = 0;
    if (!body.Read(&first, 1) || !body.Skip(SwfFrameHeaderSize(first) - 1))
        return std::nullopt;
    for (;;) {
        std::array<uint8_t, 6> head;
        if (!body.Read(head.data(), 2))
            return std::nullopt;
        const bool isLong = (head[0] & 0x3F) == 0x3F;
        if (isLong && !body.Read(head.data() + 2, 4))
            return std::nullopt;
        const std::optional<SwfTagHeader> tag = ReadSwfTagHeader({head.data(), isLong ? 6u : 2u});
        if (tag->Code == kSwfTagEnd || tag->Code == kSwfTagShowFrame)
            return std::nullopt;
        if (tag->Code == kSwfTagSetBackgroundColor && tag->Length >= 3) {
            std::array<uint8_t, 3> rgb;
            if (!body.Read(rgb.data(), rgb.size()))
                return std::nullopt;
            return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
        }
        if (!body.Skip(tag->Length))
            return std::nullopt;
    }
}

// The pair scan's result stands whenever it finds a colour or fails; only a movie it finds none
// in is walked, and a walk that finds none either, or breaks off, leaves it white.
uint32_t BackgroundBehindHead(const InputFile& file, const TSwfHeader& header) {
    const std::string_view signature(header.Signature.data());
    if (signature != "FWS" && signature != "CWS")
        return kSwfWhite;
    try {
        return WalkFirstFrameForColour(file, signature == "CWS").value_or(kSwfWhite);
    } catch (const Error&) {
        return kSwfWhite;
    }
}

}  // namespace

bool ReadSwfHeader(const std::string& fileName, TSwfHeader& header) {
    header = TSwfHeader{};
    InputFile file(fileName, MovieOpenFailure);
    try {
        ReadHeaderFields(file, header);
        const std::optional<uint32_t> colour = ScanHeadForColour(ReadBody(file, header));
        header.BgColor = colour ? *colour : BackgroundBehindHead(file, header);
        return true;
    } catch (const Error&) {
        return false;
    }
}

void InflateSwfHead(std::vector<uint8_t>& buffer, int count) {
    size_t offset = 0;
    buffer = InflateHead(
        [&buffer, &offset](uint8_t* buf, size_t size) {
            const size_t n = std::min(size, buffer.size() - offset);
            if (n > 0)
                std::memcpy(buf, buffer.data() + offset, n);
            offset += n;
            return n;
        },
        count);
}

size_t SwfFrameHeaderSize(uint8_t firstBodyByte) {
    // The rectangle holds 5 + 4 * Nbits bits (Nbits the top five), padded to whole bytes:
    // 1 + ceil(Nbits / 2) bytes. Then 2 bytes of frame rate and 2 of frame count.
    return 1 + (firstBodyByte >> 4) + ((firstBodyByte >> 3) & 1) + 4;
}

std::optional<SwfTagHeader> ReadSwfTagHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    const uint16_t head = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    SwfTagHeader tag{static_cast<uint16_t>(head >> 6), head & 0x3Fu, 2};
    if (tag.Length == 0x3F) {
        if (bytes.size() < 6)
            return std::nullopt;
        tag.Length = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | uint32_t{bytes[5]} << 24;
        tag.Size = 6;
    }
    return tag;
}

}  // namespace kel
