#pragma once
// The bytes of a Flash movie written front to back, as the format stores them: integers
// little-endian, strings NUL-terminated, bit fields most significant bit first, every byte-sized
// field on a byte boundary. The SWF writer of the samples and the movie bridge write with it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kel {

class SwfBytes {
  public:
    // The low `count` bits of `value`, packed after the bits written before.
    void Bits(uint32_t value, int count);
    void SignedBits(int64_t value, int count) { Bits(static_cast<uint32_t>(value), count); }
    // The next field starts on a byte boundary.
    void Align() { FFreeBits = 0; }

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void Float(float value);
    // 0xRRGGBB as red, green, blue.
    void Rgb(uint32_t color);
    void Raw(std::string_view bytes);
    void String(std::string_view text);
    void Append(std::span<const uint8_t> bytes);

    // A tag's header for a body of `length` bytes: the short form (a 6-bit length) when the
    // length fits it, unless `alwaysLong`, else the long form with a 32-bit length.
    void TagHeader(uint16_t code, size_t length, bool alwaysLong = false);
    // An action record with a body: its code, the body's length (16 bits), the body. Throws
    // kel::Error for a body longer than 0xFFFF bytes.
    void Action(uint8_t code, std::span<const uint8_t> body);

    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    std::vector<uint8_t>& Bytes() { return FBytes; }

  private:
    std::vector<uint8_t> FBytes;
    int FFreeBits = 0;  // unused low bits of the last byte
};

}  // namespace kel
