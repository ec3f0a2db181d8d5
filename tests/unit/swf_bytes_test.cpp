/*
 * Checks SwfBytes, a buffer that writes the format's fields, against the exact bytes each field
 * must produce. A table of cases each writes to a fresh buffer and compares the whole output,
 * covering little-endian integers, float bits, colours, NUL-terminated strings, bit packing with
 * its byte alignment, short and long tag headers, and action records. A second test checks that an
 * action body longer than its 16-bit length can hold is refused before anything is written.
 */
#include "SwfBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Error.h"

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SwfBytes, FieldsAsTheFormatStoresThem) {
    const struct {
        const char* Name;
        std::function<void(SwfBytes&)> Write;
        Bytes Expected;
    } cases[] = {
        {"integers little-endian",
         [](SwfBytes& out) {
             out.U16(0x1234);
             out.U32(0xA1B2C3D4);
         },
         {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}},
        {"float as its bits", [](SwfBytes& out) { out.Float(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"colour red first", [](SwfBytes& out) { out.Rgb(0x102030); }, {0x10, 0x20, 0x30}},
        {"string NUL-terminated",
         [](SwfBytes& out) {
             out.String("ab");
             out.Raw("c");
         },
         {'a', 'b', 0, 'c'}},
        // 101 then 11: one byte, most significant bit first; a byte field starts a new byte and
        // the bits after it start another one.
        {"bits packed, bytes aligned",
         [](SwfBytes& out) {
             out.Bits(0x5, 3);
             out.Bits(0x3, 2);
             out.U8(0xEE);
             // -1 in four bits is 1111, which leaves the third byte as 0xF0 once its low bits are
             // padded.
             out.SignedBits(-1, 4);
         },
         {0xB8, 0xEE, 0xF0}},
        {"bits across bytes, aligned before appended bytes",
         [](SwfBytes& out) {
             // Nine ones fill the first byte and the top bit of the second, giving 0x80; Append
             // aligns first, so 0x42 starts a third byte.
             out.Bits(0x1FF, 9);
             out.Append(Bytes{0x42});
         },
         {0xFF, 0x80, 0x42}},
        {"bits after Align start a new byte",
         [](SwfBytes& out) {
             out.Bits(1, 1);
             out.Align();
             out.Bits(1, 1);
         },
         {0x80, 0x80}},
        {"short tag header up to 62 bytes",
         [](SwfBytes& out) { out.TagHeader(12, 62); },
         {0x3E, 0x03}},
        {"long tag header from 63 bytes",
         [](SwfBytes& out) { out.TagHeader(12, 63); },
         {0x3F, 0x03, 63, 0, 0, 0}},
        {"long tag header when asked",
         [](SwfBytes& out) { out.TagHeader(12, 5, true); },
         {0x3F, 0x03, 5, 0, 0, 0}},
        {"action record: code, body length, body",
         [](SwfBytes& out) {
             out.Action(0x96, Bytes{0, 'x', 0});
         },
         {0x96, 3, 0, 0, 'x', 0}},
    };
    // Each case writes to its own buffer, so leftover unaligned bits of one case cannot run into
    // the next; SCOPED_TRACE names the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SwfBytes out;
        c.Write(out);
        // Bytes() is read right after the last bit field, so it must flush a partly filled byte,
        // as the 0xF0 and 0x80 cases show.
        EXPECT_EQ(out.Bytes(), c.Expected);
    }
}

TEST(SwfBytes, RefusesAnActionBodyItsLengthCannotHold) {
    SwfBytes out;
    // 0xFFFF, the largest the 16-bit length holds, is accepted: one code byte, two length bytes,
    // then the body.
    out.Action(0x96, Bytes(0xFFFF, 1));
    EXPECT_EQ(out.Bytes().size(), 3u + 0xFFFF);
    SwfBytes tooLong;
    // One byte more throws, and the check below shows the refusal leaves the buffer empty rather
    // than holding part of a record.
    EXPECT_THROW(tooLong.Action(0x96, Bytes(0x10000, 1)), Error);
    EXPECT_TRUE(tooLong.Bytes().empty());
}

}  // namespace
}  // namespace kel
