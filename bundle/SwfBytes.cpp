/*
 * Appends a movie's fields to one growing byte vector. The whole-byte writers (U8, everything
 * built on it, and Append) reset FFreeBits, so each starts on a byte boundary. Bits fills the last
 * byte's free bits from the high end and pushes a new byte when none are left. Tag and action
 * headers are composed from these writers.
 */
#include "SwfBytes.h"

#include <bit>

#include "Error.h"

namespace kel {

namespace {

// The short tag header's length field is 6 bits; 0x3F there announces a 32-bit length.
constexpr size_t kLongTagLength = 0x3F;

}  // namespace

// Writes bits most significant first. For example, Bits(5, 3) on a fresh writer pushes a zero
// byte, sets its bits 7 and 5 to give 0xA0, and leaves FFreeBits at 5 for the next field.
void SwfBytes::Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (FFreeBits == 0) {
            FBytes.push_back(0);
            FFreeBits = 8;
        }
        --FFreeBits;
        if (value >> i & 1)
            FBytes.back() |= static_cast<uint8_t>(1 << FFreeBits);
    }
}

void SwfBytes::U8(uint8_t value) {
    FFreeBits = 0;
    FBytes.push_back(value);
}

void SwfBytes::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void SwfBytes::U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
}

void SwfBytes::Float(float value) {
    U32(std::bit_cast<uint32_t>(value));
}

void SwfBytes::Rgb(uint32_t color) {
    U8(static_cast<uint8_t>(color >> 16));
    U8(static_cast<uint8_t>(color >> 8));
    U8(static_cast<uint8_t>(color));
}

void SwfBytes::Raw(std::string_view bytes) {
    for (char c : bytes)
        U8(static_cast<uint8_t>(c));
}

void SwfBytes::String(std::string_view text) {
    Raw(text);
    U8(0);
}

void SwfBytes::Append(std::span<const uint8_t> bytes) {
    FFreeBits = 0;
    FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
}

// Code 82 gives a head of 82<<6 = 0x1480. A 10-byte body then writes 0x148A. A body of 63 bytes or
// more, or alwaysLong, writes 0x14BF followed by the 32-bit length.
void SwfBytes::TagHeader(uint16_t code, size_t length, bool alwaysLong) {
    const auto head = static_cast<uint16_t>(code << 6);
    if (length < kLongTagLength && !alwaysLong) {
        U16(static_cast<uint16_t>(head | length));
    } else {
        U16(static_cast<uint16_t>(head | kLongTagLength));
        U32(static_cast<uint32_t>(length));
    }
}

// The 16-bit length covers only the body, not the code byte or the length field itself.
void SwfBytes::Action(uint8_t code, std::span<const uint8_t> body) {
    if (body.size() > 0xFFFF)
        throw Error(Format("action 0x%02X is too long", code));
    U8(code);
    U16(static_cast<uint16_t>(body.size()));
    Append(body);
}

}  // namespace kel
