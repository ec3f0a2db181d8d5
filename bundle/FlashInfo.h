#pragma once
// The head of a Flash movie: signature, version, length, and the background colour that its
// SetBackgroundColor tag declares.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kel {

// Body bytes looked at for the SetBackgroundColor tag, after the 8-byte file header.
constexpr int kSwfHeadSize = 30;
constexpr uint32_t kSwfWhite = 0xFFFFFF;

struct TSwfHeader {
    std::array<char, 4> Signature{};  // "FWS" (plain) or "CWS" (zlib from byte 8 on), NUL-ended
    uint8_t Version = 0;
    int32_t FileLength = 0;  // the whole file's length once inflated
    uint32_t BgColor = 0;    // 0x00RRGGBB; white when no tag was found, 0 after a failed read
};

// Fills `header` from the file. The colour is looked for in the body's first kSwfHeadSize
// bytes, pair by pair; when it is not there, a plain or compressed movie's first frame is
// walked tag by tag for it (read and inflated no further than that frame), so a tag behind a
// long one is found too. True when the header was read to its end, tag found or not; false
// when a read inside the first kSwfHeadSize bytes failed (BgColor is then 0). Throws
// kel::Error naming the file when it cannot be opened as a regular file.
bool ReadSwfHeader(const std::string& fileName, TSwfHeader& header);

// Replaces `buffer`, which starts with a zlib stream, by the first `count` bytes that stream
// inflates to, inflating no further. Throws kel::Error when `count` is not positive, when the
// stream is damaged or when it inflates to fewer bytes.
void InflateSwfHead(std::vector<uint8_t>& buffer, int count);

// The body's frame rectangle, frame rate and frame count together, in bytes, from the body's
// first byte (the rectangle's bit count is in its top five bits).
size_t SwfFrameHeaderSize(uint8_t firstBodyByte);

// A tag header: the short form (code and a length under 0x3F in 16 bits) or the long one
// (length 0x3F there, then a 32-bit length).
struct SwfTagHeader {
    uint16_t Code = 0;
    uint32_t Length = 0;  // of the tag's body
    size_t Size = 0;      // of the header itself: 2 or 6
};
inline constexpr uint16_t kSwfTagEnd = 0;
inline constexpr uint16_t kSwfTagShowFrame = 1;
inline constexpr uint16_t kSwfTagSetBackgroundColor = 9;
inline constexpr uint16_t kSwfTagDoAction = 12;
inline constexpr uint16_t kSwfTagFileAttributes = 69;

// The tag header at the start of `bytes`; nullopt when `bytes` ends inside it.
std::optional<SwfTagHeader> ReadSwfTagHeader(std::span<const uint8_t> bytes);

}  // namespace kel
