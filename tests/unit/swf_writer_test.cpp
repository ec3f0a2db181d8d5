/*
 * Writes movies with WriteMovie and reads the bytes back with a small parser kept in this file, so
 * every expectation is checked against the format's layout rather than against the writer's own
 * code. Parse splits a file into header and tags, inflating a CWS body with zlib, and the Read
 * helpers decode single tag bodies through Reader, whose bit and byte reads share one cursor. The
 * tests check tag order, ids and depths, text and font fields, shape outlines, gradients and
 * filters, frame-by-frame moves, action bytes, nested clips, and the errors WriteMovie throws for
 * values the format cannot hold.
 */
#include "SwfWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Error.h"
#include "FlashInfo.h"
#include "TestUtil.h"

namespace kel::swf {
namespace {

using Bytes = std::vector<uint8_t>;

// --- A small reader of the movies -----------------------------------------------------------

// Little-endian bytes and bit fields most significant bit first; a byte read starts at the next
// byte boundary. Reading past the end throws, which fails the test.
class Reader {
  public:
    explicit Reader(Bytes bytes) : FBytes(std::move(bytes)) {}

    // Bits come most significant first from FCurrent, and a new byte is fetched only when the last
    // one is used up, so consecutive bit fields run across byte boundaries; on 0xB8, Bits(3) gives
    // 101 = 5 and then Bits(2) gives 11 = 3. A count of 0 reads nothing.
    uint32_t Bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (FBitsLeft == 0) {
                FCurrent = Next();
                FBitsLeft = 8;
            }
            // Shifts bind tighter than &, so this takes bit FBitsLeft of FCurrent after the
            // decrement.
            value = value << 1 | (FCurrent >> --FBitsLeft & 1);
        }
        return value;
    }
    int64_t Signed(int count) {
        const int64_t value = Bits(count);
        // Two's complement: when the field's top bit is set, 2^count is subtracted, so 1111 in
        // four bits is 15 - 16 = -1. The count > 0 test keeps a zero-width field, which reads 0,
        // from shifting by -1.
        return count > 0 && value >> (count - 1) ? value - (int64_t{1} << count) : value;
    }
    // The next field starts at a byte boundary, as after a MATRIX.
    void Align() { FBitsLeft = 0; }
    uint8_t U8() {
        // Dropping the rest of the current byte aligns every byte read, as the format requires
        // after bit fields.
        FBitsLeft = 0;
        return Next();
    }
    uint16_t U16() {
        // The low byte goes into its own variable because the order of two U8 calls inside one
        // expression would be unspecified.
        const uint8_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        const uint16_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    uint32_t Rgb() {
        // Red and green are held in variables for the same reason as in U16, so the bytes are
        // taken in the order red, green, blue.
        const uint32_t red = U8();
        const uint32_t green = U8();
        return red << 16 | green << 8 | U8();
    }
    Bytes Take(size_t count) {
        Bytes out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(U8());
        return out;
    }
    std::string Text(size_t count) {
        const Bytes bytes = Take(count);
        return {bytes.begin(), bytes.end()};
    }
    std::string CString() {
        std::string out;
        // Reads up to and through the terminating NUL, which is not kept; a string without one
        // runs past the end and throws.
        for (uint8_t c = U8(); c != 0; c = U8())
            out.push_back(static_cast<char>(c));
        return out;
    }
    // Whole bytes not yet fetched; the unread bits of a partly read byte do not count.
    size_t Left() const { return FBytes.size() - FPos; }

  private:
    uint8_t Next() {
        if (FPos >= FBytes.size())
            throw std::runtime_error("read past the end");
        return FBytes[FPos++];
    }

    Bytes FBytes;
    size_t FPos = 0;
    // The byte that bit reads draw from, and how many of its bits are still unread; 0 makes the
    // next bit read fetch a new byte.
    uint8_t FCurrent = 0;
    int FBitsLeft = 0;
};

// Fields in the order a RECT stores them; the tests turn pixels into these units by multiplying by
// 20.
struct Box {
    int64_t XMin, XMax, YMin, YMax;  // twips
    bool operator==(const Box&) const = default;
};

Box ReadBox(Reader& in) {
    // A 5-bit field gives the width shared by all four signed values, so each can be up to 31 bits
    // wide.
    const int bits = static_cast<int>(in.Bits(5));
    Box box{};
    for (int64_t* field : {&box.XMin, &box.XMax, &box.YMin, &box.YMax})
        *field = in.Signed(bits);
    // The RECT ends on a byte boundary, so whatever follows is read from the next byte.
    in.Align();
    return box;
}

struct Tag {
    TagCode Code;
    // True when the length came in a U32 after the 0x3F marker rather than in the six low bits.
    bool LongHeader;
    Bytes Body;
};

struct ParsedMovie {
    std::string Signature;
    uint8_t Version = 0;
    uint32_t FileLength = 0;
    size_t Length = 0;  // header and body as inflated
    Box Stage{};
    uint16_t FrameRate = 0;
    uint16_t FrameCount = 0;
    std::vector<Tag> Tags;  // up to End, which must be the last bytes

    // Copies of the tags with this code, in file order.
    std::vector<Tag> All(TagCode code) const {
        std::vector<Tag> out;
        for (const Tag& tag : Tags)
            if (tag.Code == code)
                out.push_back(tag);
        return out;
    }
};

Bytes InflateAll(const Bytes& stored) {
    // A 1 MiB output buffer; a body that inflates to more makes uncompress2 fail, which throws
    // here just like a broken stream.
    uLongf size = 1 << 20;
    // uncompress2 sets consumed to the input bytes it used, so a mismatch means bytes after the
    // end of the zlib stream.
    uLong consumed = stored.size();
    Bytes out(size);
    if (uncompress2(out.data(), &size, stored.data(), &consumed) != Z_OK ||
        consumed != stored.size())
        throw std::runtime_error("the body is not one whole zlib stream");
    out.resize(size);
    return out;
}

ParsedMovie Parse(const Bytes& file) {
    ParsedMovie movie;
    Reader head(file);
    // Header: three signature bytes, a version byte and the U32 file length; everything after
    // these eight bytes is the body, stored raw under FWS and zlib-compressed under CWS.
    movie.Signature = head.Text(3);
    movie.Version = head.U8();
    movie.FileLength = head.U32();
    const Bytes stored(file.begin() + 8, file.end());
    const Bytes body = movie.Signature == "CWS" ? InflateAll(stored) : stored;
    // Eight header bytes plus the inflated body, which is what the header's file length must equal
    // even for a compressed file.
    movie.Length = 8 + body.size();

    Reader in(body);
    movie.Stage = ReadBox(in);
    movie.FrameRate = in.U16();
    movie.FrameCount = in.U16();
    // The do-while stores each tag before testing for End, so End is kept as the last tag; a file
    // without End reads past its end and throws.
    do {
        // The upper ten bits hold the tag code and the lower six the length, 0x3F meaning a U32
        // length follows; 0x033E is code 12 with 62 bytes.
        const uint16_t codeAndLength = in.U16();
        const bool isLong = (codeAndLength & 0x3F) == 0x3F;
        const uint32_t length = isLong ? in.U32() : codeAndLength & 0x3F;
        movie.Tags.push_back(
            {TagCode{static_cast<uint16_t>(codeAndLength >> 6)}, isLong, in.Take(length)});
    } while (movie.Tags.back().Code != TagCode::End);
    if (in.Left() != 0)
        throw std::runtime_error("bytes after the End tag");
    return movie;
}

struct Font {
    uint16_t Id;
    uint8_t Flags;
    std::string Name;
    uint16_t Glyphs;
};

// Reads the DefineFont2 fields up to the glyph count; whatever follows in the body is left unread.
Font ReadFont(const Tag& tag) {
    Reader in(tag.Body);
    Font font{};
    font.Id = in.U16();
    font.Flags = in.U8();
    in.U8();  // language
    // The name is prefixed by a one-byte length, so it can be at most 255 bytes.
    font.Name = in.Text(in.U8());
    font.Glyphs = in.U16();
    return font;
}

struct EditText {
    uint16_t Id;
    Box Bounds;
    uint8_t Flags1, Flags2;
    uint16_t FontId, Height;
    uint32_t Color;
    uint8_t Alpha;
    std::string Variable, Content;
    size_t Left;  // bytes after the text
};

// Reads a fixed layout (bounds, two flag bytes, font id, height, RGB colour, alpha, variable name,
// initial text) without consulting the flags, so Left shows any bytes this layout did not account
// for.
EditText ReadEditText(const Tag& tag) {
    Reader in(tag.Body);
    EditText text{};
    text.Id = in.U16();
    text.Bounds = ReadBox(in);
    text.Flags1 = in.U8();
    text.Flags2 = in.U8();
    text.FontId = in.U16();
    text.Height = in.U16();
    text.Color = in.Rgb();
    text.Alpha = in.U8();
    text.Variable = in.CString();
    text.Content = in.CString();
    text.Left = in.Left();
    return text;
}

struct Placement {
    uint8_t Flags;
    uint16_t Depth, Id;
    int64_t X, Y;
};

// Expects the character id and the matrix to be present and stops after the translation, so a name
// or anything later stays unread.
Placement ReadPlacement(const Tag& tag) {
    Reader in(tag.Body);
    Placement place{};
    place.Flags = in.U8();
    place.Depth = in.U16();
    place.Id = in.U16();
    // The matrix's scale and rotation bits must both be 0, leaving only the translation.
    EXPECT_EQ(in.Bits(2), 0u) << "scale or rotation";
    const int bits = static_cast<int>(in.Bits(5));
    place.X = in.Signed(bits);
    place.Y = in.Signed(bits);
    return place;
}

// A shape of one solid fill and straight edges, its outline followed from its first move.
struct Shape {
    uint16_t Id;
    Box Bounds;
    uint32_t Fill;
    // Fill style indices from the style change records; 0 means no fill on that side of the edges.
    uint32_t FillStyle0 = 0, FillStyle1 = 0;
    // Absolute points in twips, from the last move through the end of each edge.
    std::vector<std::pair<int64_t, int64_t>> Outline;
};

// The shape records after the fill styles: no line styles, then the outline.
void ReadOutline(Reader& in, Shape& shape) {
    EXPECT_EQ(in.U8(), 0) << "line styles";
    // Index widths for the fill and line styles named in the records below; no line style index is
    // expected, but its width is still needed to step over the field.
    const int fillBits = static_cast<int>(in.Bits(4));
    const int lineBits = static_cast<int>(in.Bits(4));
    int64_t x = 0, y = 0;
    for (;;) {
        // A first bit of 0 marks a style change record, whose five flags (all 0 for the end
        // record) say which fields follow.
        if (in.Bits(1) == 0) {
            const uint32_t flags = in.Bits(5);
            if (flags == 0)
                break;
            EXPECT_EQ(flags & 0x18, 0u) << "new styles or a line style";
            if (flags & 0x01) {
                const int bits = static_cast<int>(in.Bits(5));
                x = in.Signed(bits);
                y = in.Signed(bits);
                // A move restarts the outline, so only the path after the last move is kept.
                shape.Outline = {{x, y}};
            }
            if (flags & 0x02)
                shape.FillStyle0 = in.Bits(fillBits);
            if (flags & 0x04)
                shape.FillStyle1 = in.Bits(fillBits);
            // Reading 0 bits does nothing, so the line style index is consumed only when its flag
            // is set.
            in.Bits(flags & 0x08 ? lineBits : 0);
            continue;
        }
        // In an edge record, the next bit is 1 for a straight edge and 0 for a curved one.
        if (in.Bits(1) == 0)
            throw std::runtime_error("a curved edge");
        // The stored width is two less than the real one, so 4 bits describe deltas up to 17 bits
        // wide.
        const int bits = static_cast<int>(in.Bits(4)) + 2;
        // A general line carries both deltas; otherwise a second bit picks a vertical line (y
        // only) or a horizontal one (x only).
        if (in.Bits(1)) {
            x += in.Signed(bits);
            y += in.Signed(bits);
        } else if (in.Bits(1)) {
            y += in.Signed(bits);
        } else {
            x += in.Signed(bits);
        }
        shape.Outline.emplace_back(x, y);
    }
    // The end record pads out its last byte, so no whole byte may remain after it.
    EXPECT_EQ(in.Left(), 0u);
}

Shape ReadShape(const Tag& tag) {
    Reader in(tag.Body);
    Shape shape{};
    shape.Id = in.U16();
    shape.Bounds = ReadBox(in);
    // One fill style of type 0, solid, with an RGB colour and no alpha.
    EXPECT_EQ(in.U8(), 1) << "fill styles";
    EXPECT_EQ(in.U8(), 0x00) << "solid fill";
    shape.Fill = in.Rgb();
    ReadOutline(in, shape);
    return shape;
}

// A rectangle of one gradient fill (DefineShape3 or DefineShape4).
struct GradientShape {
    Shape Outline;
    // 0x10 linear, 0x12 radial or 0x13 focal in these tests.
    uint8_t FillType = 0;
    int64_t ScaleX = 0, ScaleY = 0;  // 16.16 fixed point
    int64_t X = 0, Y = 0;            // twips
    std::vector<GradientStop> Stops;
    int FocalPoint = 0;  // 8.8 fixed point
};

GradientShape ReadGradientShape(const Tag& tag) {
    Reader in(tag.Body);
    GradientShape shape;
    shape.Outline.Id = in.U16();
    shape.Outline.Bounds = ReadBox(in);
    // DefineShape4 adds an edge bounds box, which must equal the shape bounds, and a flag byte
    // before the fill styles.
    if (tag.Code == TagCode::DefineShape4) {
        EXPECT_EQ(ReadBox(in), shape.Outline.Bounds) << "edge bounds";
        EXPECT_EQ(in.U8(), 0) << "winding rule or strokes";
    }
    EXPECT_EQ(in.U8(), 1) << "fill styles";
    shape.FillType = in.U8();
    // The matrix must carry a scale, whose two factors share one width just as the translation's
    // two values do.
    EXPECT_EQ(in.Bits(1), 1u) << "a matrix with scale";
    const int scaleBits = static_cast<int>(in.Bits(5));
    shape.ScaleX = in.Signed(scaleBits);
    shape.ScaleY = in.Signed(scaleBits);
    EXPECT_EQ(in.Bits(1), 0u) << "rotation";
    const int bits = static_cast<int>(in.Bits(5));
    shape.X = in.Signed(bits);
    shape.Y = in.Signed(bits);
    // The MATRIX ends on a byte boundary before the gradient's bit fields begin.
    in.Align();
    EXPECT_EQ(in.Bits(2), 0u) << "pad spread";
    EXPECT_EQ(in.Bits(2), 0u) << "RGB interpolation";
    // A 4-bit stop count, followed by stops that are each a ratio and an RGBA colour.
    const uint32_t stops = in.Bits(4);
    for (uint32_t i = 0; i < stops; ++i) {
        GradientStop stop;
        stop.Ratio = in.U8();
        stop.Color = in.Rgb();
        stop.Alpha = in.U8();
        shape.Stops.push_back(stop);
    }
    // Only fill type 0x13 carries the focal point, a signed 8.8 value: 0.5 is stored as 128, and
    // -1 as 0xFF00, which the cast turns into -256.
    if (shape.FillType == 0x13)
        shape.FocalPoint = static_cast<int16_t>(in.U16());
    ReadOutline(in, shape.Outline);
    return shape;
}

struct Action {
    uint8_t Code;
    std::string Url, Target;  // of a GetURL
    bool operator==(const Action&) const = default;
};

// Records run until a 0 code; codes from 0x80 carry a U16 length and a body, read through a
// separate Reader so that a body not filled by its fields fails the Left check.
std::vector<Action> ReadActions(const Tag& tag) {
    Reader in(tag.Body);
    std::vector<Action> actions;
    for (uint8_t code = in.U8(); code != 0; code = in.U8()) {
        Action action{code, {}, {}};
        if (code >= 0x80) {
            Reader record(in.Take(in.U16()));
            // 0x83 is the GetURL that Action's Url and Target describe: two NUL-terminated
            // strings.
            if (code == 0x83) {
                action.Url = record.CString();
                action.Target = record.CString();
            }
            EXPECT_EQ(record.Left(), 0u);
        }
        actions.push_back(action);
    }
    EXPECT_EQ(in.Left(), 0u);
    return actions;
}

// --- The movies -----------------------------------------------------------------------------

Movie Lesson() {
    // Two rectangles, three texts whose font names are 宋体 twice and _sans once, and one FSCommand.
    Movie movie;
    movie.Width = 640;
    movie.Height = 240;
    movie.Background = 0x204080;
    movie.Rects = {{40, 60, 200, 100, 0xFFCC00}, {0, 200, 640, 40, 0x102030}};
    movie.Texts = {{260, 90, "宋体", 32, 0xFFFFFF, "第七课 动画 中文字"},
                   {10, 10, "_sans", 12, 0x000000, "Flash 8"},
                   {10, 210, "宋体", 20, 0xFF0000, "第二行"}};
    movie.FsCommands = {{"lesson", "seven"}};
    return movie;
}

Movie Blank(int width, int height, uint32_t background, double frameRate) {
    // Only stage size, background and frame rate are set; every other field keeps Movie's
    // defaults.
    Movie movie;
    movie.Width = width;
    movie.Height = height;
    movie.Background = background;
    movie.FrameRate = frameRate;
    return movie;
}

struct HeaderCase {
    std::string Name;
    Movie Source;
    bool Compress;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const HeaderCase& c) {
    return os << c.Name;
}

// Each Name also becomes a test name, so names must be unique identifiers. kMaxStageSize is 2880
// pixels, which is 57600 twips and needs 17 bits as a signed field.
const std::vector<HeaderCase> kHeaderCases = {
    {"PlainOnePixel", Blank(1, 1, 0x000000, 12), false},
    {"CompressedOnePixel", Blank(1, 1, 0x000001, 12), true},
    {"PlainLesson", Lesson(), false},
    {"CompressedLesson", Lesson(), true},
    // 17-bit frame rectangle, the widest; a frame rate below one.
    {"PlainLargestStage", Blank(kMaxStageSize, kMaxStageSize, 0xFEDCBA, 0.5), false},
    {"CompressedLargestStage", Blank(kMaxStageSize, 1, 0xABCDEF, 255), true},
};

class SwfHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(SwfHeaderTest, HeaderAndBackgroundReadBack) {
    const HeaderCase& c = GetParam();
    // The same file is read twice: by Parse and by the player's ReadSwfHeader.
    const Bytes file = WriteMovie(c.Source, c.Compress);
    const ParsedMovie movie = Parse(file);
    EXPECT_EQ(movie.Signature, c.Compress ? "CWS" : "FWS");
    EXPECT_EQ(movie.Version, 8);
    // For CWS the header holds the inflated length, so only an uncompressed file must match its
    // own size.
    EXPECT_EQ(movie.FileLength, movie.Length);
    if (!c.Compress) {
        EXPECT_EQ(movie.FileLength, file.size());
    }
    EXPECT_EQ(movie.Stage, (Box{0, c.Source.Width * 20, 0, c.Source.Height * 20}));
    // The rate is stored as 8.8 fixed point: 12 fps becomes 3072, 0.5 becomes 128 and 255 becomes
    // 65280.
    EXPECT_EQ(movie.FrameRate, c.Source.FrameRate * 256);
    EXPECT_EQ(movie.FrameCount, 1);

    // At least SetBackgroundColor, DoAction, ShowFrame and End, the last two at the very end.
    ASSERT_GE(movie.Tags.size(), 4u);
    EXPECT_EQ(movie.Tags.front().Code, TagCode::SetBackgroundColor);
    const uint32_t b = c.Source.Background;
    // The background body is RGB, red first: 0xFEDCBA gives FE DC BA.
    EXPECT_EQ(movie.Tags.front().Body, (Bytes{uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)}));
    EXPECT_EQ(movie.All(TagCode::DoAction).size(), 1u);
    EXPECT_EQ(movie.Tags.end()[-2].Code, TagCode::ShowFrame);

    // As the player reads it, which fails on a plain movie shorter than the head it reads.
    test::TempFolder folder;
    test::WriteAll(folder / "movie.swf", file);
    TSwfHeader header;
    ASSERT_TRUE(ReadSwfHeader(folder / "movie.swf", header));
    EXPECT_STREQ(header.Signature.data(), c.Compress ? "CWS" : "FWS");
    // The player's reader must agree with Parse on the length and with the source on the
    // background.
    EXPECT_EQ(header.FileLength, static_cast<int32_t>(movie.Length));
    EXPECT_EQ(header.BgColor, b);
}

INSTANTIATE_TEST_SUITE_P(Movies, SwfHeaderTest, testing::ValuesIn(kHeaderCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                             // Each case's Name becomes its test name.
                             return info.param.Name;
                         });

TEST(SwfWriter, DefinesEverythingBeforePlacingRectanglesBelowTexts) {
    const ParsedMovie movie = Parse(WriteMovie(Lesson(), true));
    std::vector<TagCode> codes;
    for (const Tag& tag : movie.Tags)
        codes.push_back(tag.Code);
    using enum TagCode;
    // The background, then every definition (shapes, fonts, edit texts), then five placements, the
    // actions and the frame. The three texts use only two font names and get only two DefineFont2
    // tags, so texts with the same font name share one font.
    EXPECT_EQ(codes, (std::vector{SetBackgroundColor, DefineShape, DefineShape, DefineFont2,
                                  DefineFont2, DefineEditText, DefineEditText, DefineEditText,
                                  PlaceObject2, PlaceObject2, PlaceObject2, PlaceObject2,
                                  PlaceObject2, DoAction, ShowFrame, End}));

    // Placed in definition order at depths 1, 2, ...: shapes first, so below the texts.
    std::vector<uint16_t> defined;
    for (const Tag& tag : movie.Tags)
        if (tag.Code == DefineShape || tag.Code == DefineEditText)
            defined.push_back(static_cast<uint16_t>(tag.Body[0] | tag.Body[1] << 8));
    const std::vector<Tag> places = movie.All(PlaceObject2);
    ASSERT_EQ(places.size(), defined.size());
    for (size_t i = 0; i < places.size(); ++i) {
        const Placement place = ReadPlacement(places[i]);
        EXPECT_EQ(place.Flags, 0x06) << "HasMatrix and HasCharacter only";
        // Depths count from 1 in placement order.
        EXPECT_EQ(place.Depth, i + 1);
        EXPECT_EQ(place.Id, defined[i]);
    }
}

struct TextCase {
    std::string Name;
    Text Source;
    int MinWidth;  // pixels for the characters at a full em each, gutters aside
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.Name;
}

// MinWidth counts an em of Size pixels per character: Hello, world is 12 characters at 12 pixels.
const std::vector<TextCase> kTextCases = {
    {"ChineseInSongTi", {260, 90, "宋体", 32, 0xFFFFFF, "第七课 动画 中文字"}, 11 * 32},
    {"MixedInHeiTi", {-5, 7, "黑体", 20, 0x123456, "ABC 中文 abc"}, 10 * 20},
    {"LatinInSans", {0, 0, "_sans", 12, 0xFF0000, "Hello, world"}, 12 * 12},
    {"Empty", {1, 2, "_serif", 1, 0x000000, ""}, 0},
    {"BoundToVariable", {0, 0, "_sans", 20, 0x000000, "q", "movieq"}, 20},
};

class SwfTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(SwfTextTest, FontNameAndTextRoundTrip) {
    const Text& source = GetParam().Source;
    // A single text on a blank stage, so it owns the only font, the only edit text and the first
    // placement.
    Movie written = Blank(640, 240, 0xFFFFFF, 12);
    written.Texts = {source};
    const ParsedMovie movie = Parse(WriteMovie(written, false));

    const std::vector<Tag> fonts = movie.All(TagCode::DefineFont2);
    ASSERT_EQ(fonts.size(), 1u);
    const Font font = ReadFont(fonts[0]);
    EXPECT_EQ(font.Name, source.Font);
    EXPECT_EQ(font.Flags, 0x04) << "wide codes only: no layout, not bold or italic";
    // The font carries a name but no glyph shapes, which is why UseOutlines must stay off below.
    EXPECT_EQ(font.Glyphs, 0);

    const std::vector<Tag> texts = movie.All(TagCode::DefineEditText);
    ASSERT_EQ(texts.size(), 1u);
    const EditText text = ReadEditText(texts[0]);
    EXPECT_EQ(text.Content, source.Content);
    EXPECT_EQ(text.Variable, source.Variable);
    EXPECT_EQ(text.Left, 0u);
    EXPECT_EQ(text.FontId, font.Id);
    // Height is in twips: 32 pixels become 640.
    EXPECT_EQ(text.Height, source.Size * 20);
    EXPECT_EQ(text.Color, source.Color);
    EXPECT_EQ(text.Alpha, 0xFF);
    // HasText, ReadOnly, HasTextColor, HasFont; NoSelect. Above all not UseOutlines (0x01 of
    // the second byte), which would draw the text with the glyphs the font does not have.
    EXPECT_EQ(text.Flags1, 0x8D);
    EXPECT_EQ(text.Flags2, 0x10);
    EXPECT_EQ(text.Bounds.XMin, 0);
    EXPECT_EQ(text.Bounds.YMin, 0);
    // Bounds start at 0 and must hold the characters plus 4 pixels; Hello, world at 12 needs at
    // least (144 + 4) * 20 = 2960 twips.
    EXPECT_GE(text.Bounds.XMax, (GetParam().MinWidth + 4) * 20);
    EXPECT_GE(text.Bounds.YMax, (source.Size + 4) * 20);

    const Placement place = ReadPlacement(movie.All(TagCode::PlaceObject2).at(0));
    EXPECT_EQ(place.Id, text.Id);
    // Position comes only from the placement's translation, not from the bounds.
    EXPECT_EQ(place.X, source.X * 20);
    EXPECT_EQ(place.Y, source.Y * 20);
}

INSTANTIATE_TEST_SUITE_P(Texts, SwfTextTest, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return info.param.Name;
                         });

// A DefineFont2 body is 9 bytes besides the name: one either side of the 63 bytes from which
// on the long tag header is needed, and the longest name.
TEST(SwfWriter, TagHeaderIsLongFrom63Bytes) {
    // 53 + 9 = 62 still fits the six length bits, since 63 marks the long form; 54 + 9 = 63 needs
    // the U32, as does the longest name, 255 + 9 = 264.
    for (const auto& [nameLength, bodyLength, isLong] :
         {std::tuple{53, 62u, false}, std::tuple{54, 63u, true}, std::tuple{255, 264u, true}}) {
        SCOPED_TRACE(nameLength);
        Movie written = Blank(100, 100, 0xFFFFFF, 12);
        written.Texts = {{0, 0, std::string(nameLength, 'f'), 10, 0, "x"}};
        const ParsedMovie movie = Parse(WriteMovie(written, false));
        const Tag font = movie.All(TagCode::DefineFont2).at(0);
        EXPECT_EQ(font.LongHeader, isLong);
        EXPECT_EQ(font.Body.size(), bodyLength);
        EXPECT_EQ(ReadFont(font).Name, written.Texts[0].Font);
    }
}

TEST(SwfWriter, RectanglesAreClockwiseOutlinesOfTheirFillPlacedAtTheirPosition) {
    // The last rectangle has the extreme allowed position and size, which makes the signed fields
    // of bounds and placement their widest.
    const std::vector<Rect> rects = {
        {0, 0, 1, 1, 0x000000},
        {40, 60, 200, 100, 0xFFCC00},
        {-kMaxStageSize, kMaxStageSize, kMaxStageSize, kMaxStageSize, 0x00FF7F},
    };
    Movie written = Blank(640, 240, 0xFFFFFF, 12);
    written.Rects = rects;
    const ParsedMovie movie = Parse(WriteMovie(written, false));
    const std::vector<Tag> shapes = movie.All(TagCode::DefineShape);
    const std::vector<Tag> places = movie.All(TagCode::PlaceObject2);
    ASSERT_EQ(shapes.size(), rects.size());
    ASSERT_EQ(places.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        // Shapes are drawn from their own origin, so bounds and outline depend only on size; 200
        // by 100 pixels give 4000 by 2000 twips.
        const int64_t w = rects[i].Width * 20, h = rects[i].Height * 20;
        const Shape shape = ReadShape(shapes[i]);
        EXPECT_EQ(shape.Bounds, (Box{0, w, 0, h}));
        EXPECT_EQ(shape.Fill, rects[i].Color);
        // Fill style 1 lies right of the edges: inside an outline that runs clockwise on
        // screen (y grows downwards).
        EXPECT_EQ(shape.FillStyle1, 1u);
        EXPECT_EQ(shape.FillStyle0, 0u);
        using P = std::pair<int64_t, int64_t>;
        EXPECT_EQ(shape.Outline, (std::vector<P>{{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}}));
        const Placement place = ReadPlacement(places[i]);
        EXPECT_EQ(place.Id, shape.Id);
        // Position is carried only by the placement's translation.
        EXPECT_EQ(place.X, rects[i].X * 20);
        EXPECT_EQ(place.Y, rects[i].Y * 20);
    }
}

// The gradient square (-16384 to 16384 twips) is mapped onto the rectangle: a linear ramp spans
// its width, a radial one reaches its end at the radius, both centred in the rectangle.
TEST(SwfWriter, GradientRectanglesRoundTrip) {
    // Three stops with rising ratios and falling alpha, which must come back as they were given.
    const std::vector<GradientStop> ramp = {
        {0, 0xFF0000, 255}, {128, 0x00FF00, 128}, {255, 0x0000FF, 0}};
    const struct {
        GradientKind Kind;
        double Focus;
        TagCode Code;
        uint8_t FillType;
        int FocalPoint;
    } cases[] = {
        {GradientKind::Linear, 0, TagCode::DefineShape3, 0x10, 0},
        {GradientKind::Radial, 0, TagCode::DefineShape3, 0x12, 0},
        {GradientKind::Focal, 0.5, TagCode::DefineShape4, 0x13, 128},
        {GradientKind::Focal, -1, TagCode::DefineShape4, 0x13, -256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FillType);
        Movie written = Blank(800, 600, 0xFFFFFF, 12);
        written.Rects = {{0, 0, 10, 10, 0x000000}};
        // A 400 by 300 gradient at (100, 50) with radius 120, drawn over one solid rectangle.
        written.Gradients = {{100, 50, 400, 300, c.Kind, 120, c.Focus, ramp, {}, 0, 0}};
        const ParsedMovie movie = Parse(WriteMovie(written, true));
        const std::vector<Tag> shapes = movie.All(c.Code);
        ASSERT_EQ(shapes.size(), 1u);
        const GradientShape shape = ReadGradientShape(shapes[0]);
        EXPECT_EQ(shape.FillType, c.FillType);
        EXPECT_EQ(shape.Stops, ramp);
        EXPECT_EQ(shape.FocalPoint, c.FocalPoint);
        // The centre is half the rectangle in shape space: 200 and 150 pixels, which are 4000 and
        // 3000 twips.
        EXPECT_EQ(shape.X, 200 * 20);
        EXPECT_EQ(shape.Y, 150 * 20);
        EXPECT_EQ(shape.ScaleX, shape.ScaleY);
        const double reach = c.Kind == GradientKind::Linear ? 200 * 20 : 120 * 20;
        // The scale maps the 16384-twip half of the gradient square onto the reach. A linear ramp
        // reaches half the width, 4000 twips, so ScaleX is about 16000. The others reach the
        // radius, 2400 twips, about 9600.
        EXPECT_NEAR(shape.ScaleX / 65536.0 * 16384, reach, 0.5);
        EXPECT_EQ(shape.Outline.Bounds, (Box{0, 400 * 20, 0, 300 * 20}));
        EXPECT_EQ(shape.Outline.FillStyle1, 1u);
        using P = std::pair<int64_t, int64_t>;
        EXPECT_EQ(shape.Outline.Outline,
                  (std::vector<P>{{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}}));
        // Above the solid rectangle.
        const Placement place = ReadPlacement(movie.All(TagCode::PlaceObject2).at(1));
        // The solid rectangle is placed first at depth 1, so the gradient lies above it.
        EXPECT_EQ(place.Depth, 2);
        EXPECT_EQ(place.Id, shape.Outline.Id);
        EXPECT_EQ(place.X, 100 * 20);
        EXPECT_EQ(place.Y, 50 * 20);
    }
}

TEST(SwfWriter, AFilteredGradientIsPlacedWithItsColourMatrix) {
    // Distinct values -1.5, -1.25, and so on, so a wrong order or a dropped entry fails the
    // comparison below.
    ColorMatrix matrix{};
    for (size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = static_cast<float>(i) * 0.25f - 1.5f;
    Movie written = Blank(800, 600, 0xFFFFFF, 12);
    written.Gradients = {
        {10, 20, 30, 40, GradientKind::Radial, 15, 0, {{0, 0x123456, 255}}, matrix, 0, 0}};
    const ParsedMovie movie = Parse(WriteMovie(written, false));
    // A filtered gradient is placed with PlaceObject3 rather than PlaceObject2.
    EXPECT_TRUE(movie.All(TagCode::PlaceObject2).empty());
    const std::vector<Tag> places = movie.All(TagCode::PlaceObject3);
    ASSERT_EQ(places.size(), 1u);
    Reader in(places[0].Body);
    EXPECT_EQ(in.U8(), 0x06) << "HasMatrix and HasCharacter";
    // The second flag byte says a filter list follows the matrix.
    EXPECT_EQ(in.U8(), 0x01) << "HasFilterList";
    EXPECT_EQ(in.U16(), 1) << "depth";
    EXPECT_EQ(in.U16(), ReadGradientShape(movie.All(TagCode::DefineShape3).at(0)).Outline.Id);
    EXPECT_EQ(in.Bits(2), 0u) << "scale or rotation";
    const int bits = static_cast<int>(in.Bits(5));
    EXPECT_EQ(in.Signed(bits), 10 * 20);
    EXPECT_EQ(in.Signed(bits), 20 * 20);
    // U8 starts at the byte after the matrix; the list holds one filter, of type 6.
    EXPECT_EQ(in.U8(), 1) << "filters";
    EXPECT_EQ(in.U8(), 6) << "colour matrix";
    for (float expected : matrix)
        EXPECT_EQ(std::bit_cast<float>(in.U32()), expected);
    EXPECT_EQ(in.Left(), 0u);
}

// Each later frame moves every moving gradient by its step, what leaves the stage coming back at
// the other edge; the movie loops, so its first frame has no stop.
TEST(SwfWriter, MovingGradientsAreMovedFrameByFrame) {
    Movie written = Blank(640, 240, 0xFFFFFF, 30);
    // Three frames; the first gradient steps (300, -50) pixels a frame and the second does not
    // move.
    written.Frames = 3;
    written.FsCommands = {{"lesson", "busy"}};
    written.Gradients = {
        {400, 10, 200, 100, GradientKind::Linear, 0, 0, {{0, 0, 255}}, {}, 300, -50},
        {0, 0, 10, 10, GradientKind::Radial, 5, 0, {{0, 0, 255}}, {}, 0, 0}};
    const ParsedMovie movie = Parse(WriteMovie(written, true));
    EXPECT_EQ(movie.FrameCount, 3);
    EXPECT_EQ(movie.All(TagCode::ShowFrame).size(), 3u);
    // The actions hold the FSCommand without the trailing Stop that
    // FsCommandsAreGetUrlsFollowedByStop expects.
    EXPECT_EQ(ReadActions(movie.All(TagCode::DoAction).at(0)),
              (std::vector<Action>{{0x83, "FSCommand:lesson", "busy"}}));
    // The wrap subtracts the stage width plus the gradient's: 700 - (640 + 200) = -140 and 1000 -
    // 840 = 160. y = -90 stays, since a gradient 100 high still reaches 10 pixels onto the stage.
    std::vector<std::pair<int64_t, int64_t>> moves;
    for (const Tag& tag : movie.All(TagCode::PlaceObject2)) {
        Reader in(tag.Body);
        // 0x05 has the matrix bit and the 0x01 move bit but no character bit, so it moves what
        // already stands at the depth; the first frame's 0x06 placements are skipped.
        if (in.U8() != 0x05)
            continue;  // the first frame's placements
        // Only the first gradient moves, and with no rectangles it sits at depth 1.
        EXPECT_EQ(in.U16(), 1) << "depth";
        EXPECT_EQ(in.Bits(2), 0u) << "scale or rotation";
        const int bits = static_cast<int>(in.Bits(5));
        const int64_t x = in.Signed(bits);
        moves.emplace_back(x, in.Signed(bits));
    }
    // x: 400, 700 (past the right edge: -140), 1000 (160); y: 10, -40, -90.
    EXPECT_EQ(moves, (std::vector<std::pair<int64_t, int64_t>>{{-140 * 20, -40 * 20},
                                                               {160 * 20, -90 * 20}}));
}

TEST(SwfWriter, FsCommandsAreGetUrlsFollowedByStop) {
    constexpr uint8_t kGetUrl = 0x83, kStop = 0x07;
    // Each FSCommand becomes a GetURL to FSCommand:<command> with its argument as the target, and
    // a Stop ends the list even when there are no commands.
    const std::vector<std::pair<std::vector<FsCommand>, std::vector<Action>>> cases = {
        {{}, {{kStop, {}, {}}}},
        {{{"quit", ""}}, {{kGetUrl, "FSCommand:quit", ""}, {kStop, {}, {}}}},
        {{{"lesson", "第七课"}, {"fullscreen", "true"}},
         {{kGetUrl, "FSCommand:lesson", "第七课"},
          {kGetUrl, "FSCommand:fullscreen", "true"},
          {kStop, {}, {}}}},
    };
    for (const auto& [commands, actions] : cases) {
        SCOPED_TRACE(commands.size());
        Movie written = Blank(100, 100, 0xFFFFFF, 12);
        written.FsCommands = commands;
        const ParsedMovie movie = Parse(WriteMovie(written, true));
        EXPECT_EQ(ReadActions(movie.All(TagCode::DoAction).at(0)), actions);
    }
}

TEST(SwfWriter, RefusesWhatTheFormatCannotHold) {
    // Each change is applied to a fresh Lesson, whose first rectangle, text and FSCommand the
    // changes index, and the error message is matched as a substring.
    const std::vector<std::pair<std::function<void(Movie&)>, std::string>> cases = {
        {[](Movie& m) { m.Width = 0; }, "stage width 0 is out of range"},
        {[](Movie& m) { m.Height = kMaxStageSize + 1; }, "stage height 2881 is out of range"},
        {[](Movie& m) { m.Background = 0x1000000; }, "background colour"},
        {[](Movie& m) { m.FrameRate = 0; }, "frame rate 0 is out of range"},
        {[](Movie& m) { m.FrameRate = 256; }, "frame rate 256 is out of range"},
        {[](Movie& m) { m.Rects[0].Width = 0; }, "rectangle width 0"},
        {[](Movie& m) { m.Rects[0].X = -kMaxStageSize - 1; }, "rectangle position -2881"},
        {[](Movie& m) { m.Texts[0].Size = 0; }, "text size 0"},
        {[](Movie& m) { m.Texts[0].Font = std::string(256, 'f'); }, "must be 1 to 255 bytes"},
        {[](Movie& m) { m.Texts[0].Font = ""; }, "must be 1 to 255 bytes"},
        {[](Movie& m) { m.Texts[0].Font = "\xCB\xCE\xCC\xE5"; }, "font name is not UTF-8"},
        {[](Movie& m) { m.Texts[0].Content = "\xE4\xB8"; }, "text is not UTF-8"},
        {[](Movie& m) { m.Texts[0].Content = std::string("a\0b", 3); }, "text holds a NUL"},
        {[](Movie& m) { m.FsCommands[0].Args = "\x80"; }, "FSCommand argument string is not UTF-8"},
        {[](Movie& m) { m.Version = 3; }, "version 3 is out of range"},
        {[](Movie& m) { m.Avm2 = true; }, "version of an ActionScript 3 movie 8"},
        {[](Movie& m) { m.Version = 7, m.MetadataSize = 10; },
         "version of a movie with metadata 7"},
        {[](Movie& m) {
             // A clip holds a name, a position, rectangles and child clips, as in
             // ClipsAreSpritesPlacedByNameInTheirParent.
             m.Clips = {{"", 0, 0, {}, {}}};
         },
         "a clip needs a name"},
        {[](Movie& m) {
             // The bad name is on a child clip, so names must be checked at every level of
             // nesting.
             m.Clips = {{"btt", 0, 0, {}, {{"\xFF", 0, 0, {}, {}}}}};
         },
         "clip name is not UTF-8"},
    };
    for (const auto& [change, message] : cases) {
        SCOPED_TRACE(message);
        Movie movie = Lesson();
        change(movie);
        try {
            WriteMovie(movie, false);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // An exception of any other type escapes the catch and fails the test as well.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// A sprite's own tags, after its id and frame count.
std::vector<Tag> SpriteTags(const Tag& sprite) {
    // The body starts with the sprite's id, skipped here, and its frame count, followed by tags in
    // the same form as Parse reads.
    Reader in(sprite.Body);
    in.U16();
    EXPECT_EQ(in.U16(), 1) << "frame count";
    std::vector<Tag> tags;
    do {
        const uint16_t codeAndLength = in.U16();
        // Same header rule as in Parse; LongHeader is not recorded for a sprite's tags.
        const uint32_t length = (codeAndLength & 0x3F) == 0x3F ? in.U32() : codeAndLength & 0x3F;
        tags.push_back(
            {TagCode{static_cast<uint16_t>(codeAndLength >> 6)}, false, in.Take(length)});
    } while (tags.back().Code != TagCode::End);
    EXPECT_EQ(in.Left(), 0u);
    return tags;
}

// The name a PlaceObject2 gives its clip, "" for none.
std::string PlacedName(const Tag& tag) {
    Reader in(tag.Body);
    // 0x20 marks a name, which follows the matrix.
    const uint8_t flags = in.U8();
    in.U16();
    in.U16();
    // Steps over depth, id and a matrix without scale or rotation; the name starts at the next
    // byte because CString aligns.
    in.Bits(2);
    const int bits = static_cast<int>(in.Bits(5));
    in.Signed(bits);
    in.Signed(bits);
    return flags & 0x20 ? in.CString() : "";
}

TEST(SwfWriter, ClipsAreSpritesPlacedByNameInTheirParent) {
    Movie written = Blank(640, 480, 0xFFFFFF, 12);
    written.Rects = {{0, 0, 10, 10, 0x112233}};
    // btt at (100, 300) holds one rectangle and two child clips: quit, with a rectangle, and bz,
    // which is empty.
    Clip btt{"btt", 100, 300, {{5, 6, 7, 8, 0x445566}}, {}};
    btt.Clips = {{"quit", 0, 0, {{0, 0, 80, 40, 0xD02020}}, {}}, {"bz", 200, -10, {}, {}}};
    written.Clips = {btt};
    const ParsedMovie movie = Parse(WriteMovie(written, true));

    const std::vector<Tag> sprites = movie.All(TagCode::DefineSprite);
    // Children are defined before the sprite that places them.
    ASSERT_EQ(sprites.size(), 3u) << "quit, bz, then btt that holds them";
    std::map<uint16_t, const Tag*> byId;
    // Only the movie's own tags are indexed, so the shape placed inside quit is found here, as the
    // check below relies on.
    for (const Tag& tag : movie.Tags)
        if (tag.Code == TagCode::DefineShape || tag.Code == TagCode::DefineSprite)
            byId[static_cast<uint16_t>(tag.Body[0] | tag.Body[1] << 8)] = &tag;

    // On the stage: the rectangle, then btt by name.
    const std::vector<Tag> rootPlaces = movie.All(TagCode::PlaceObject2);
    ASSERT_EQ(rootPlaces.size(), 2u);
    EXPECT_EQ(PlacedName(rootPlaces[0]), "");
    EXPECT_EQ(PlacedName(rootPlaces[1]), "btt");
    const Placement bttPlace = ReadPlacement(rootPlaces[1]);
    // 0x26: name, matrix and character.
    EXPECT_EQ(bttPlace.Flags, 0x26);
    EXPECT_EQ(bttPlace.Depth, 2);
    // 100 and 300 pixels in twips.
    EXPECT_EQ(std::pair(bttPlace.X, bttPlace.Y), std::pair(int64_t{2000}, int64_t{6000}));
    ASSERT_EQ(byId.at(bttPlace.Id)->Code, TagCode::DefineSprite);

    // Inside btt: its rectangle, then quit and bz by name, each defined before btt.
    std::vector<std::string> names;
    std::vector<std::pair<int64_t, int64_t>> places;
    for (const Tag& tag : SpriteTags(*byId.at(bttPlace.Id))) {
        if (tag.Code != TagCode::PlaceObject2)
            continue;
        const Placement place = ReadPlacement(tag);
        names.push_back(PlacedName(tag));
        places.emplace_back(place.X, place.Y);
        // Each child was defined before btt, so its id is smaller.
        EXPECT_LT(place.Id, bttPlace.Id);
        if (names.back() == "quit") {
            // quit's first own tag places its rectangle, whose shape must carry the clip
            // rectangle's colour.
            EXPECT_EQ(ReadShape(*byId.at(ReadPlacement(SpriteTags(*byId.at(place.Id))[0]).Id)).Fill,
                      0xD02020u);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"", "quit", "bz"}));
    using P = std::pair<int64_t, int64_t>;
    // The rectangle at (5, 6), quit at (0, 0) and bz at (200, -10), all in twips.
    EXPECT_EQ(places, (std::vector<P>{{100, 120}, {0, 0}, {4000, -200}}));
}

TEST(SwfWriter, VersionFileAttributesAndMetadataComeFirst) {
    Movie written = Blank(100, 100, 0x123456, 12);
    // Version 10 with ActionScript 3 and 300 bytes of metadata puts FileAttributes and Metadata
    // ahead of the background.
    written.Version = 10;
    written.Avm2 = true;
    written.MetadataSize = 300;
    const ParsedMovie movie = Parse(WriteMovie(written, false));
    EXPECT_EQ(movie.Version, 10);
    ASSERT_GE(movie.Tags.size(), 3u);
    EXPECT_EQ(movie.Tags[0].Code, TagCode::FileAttributes);
    EXPECT_EQ(movie.Tags[0].Body, (Bytes{0x18, 0, 0, 0})) << "HasMetadata, ActionScript3";
    EXPECT_EQ(movie.Tags[1].Code, TagCode::Metadata);
    EXPECT_EQ(movie.Tags[1].Body.size(), 300u);
    // The metadata ends in a NUL.
    EXPECT_EQ(movie.Tags[1].Body.back(), 0);
    EXPECT_EQ(movie.Tags[2].Code, TagCode::SetBackgroundColor);

    // With version 5, no ActionScript 3 and no metadata, neither tag is written and the background
    // comes first.
    written.Version = 5;
    written.Avm2 = false;
    written.MetadataSize = 0;
    const ParsedMovie plain = Parse(WriteMovie(written, true));
    EXPECT_EQ(plain.Version, 5);
    EXPECT_EQ(plain.Tags[0].Code, TagCode::SetBackgroundColor);
}

TEST(SwfWriter, FrameActionsComeBeforeTheFsCommands) {
    Movie written = Blank(100, 100, 0xFFFFFF, 12);
    // Each call appends a record and returns the builder, so the calls chain.
    written.FrameActions.PushString("box").PushNumber(0).PushString("400").SetProperty();
    written.FsCommands = {{"lesson", "ready"}};
    const ParsedMovie movie = Parse(WriteMovie(written, false));
    const Tag action = movie.All(TagCode::DoAction).at(0);
    // Push "box"; Push 0.0 as a double, its high half first; Push "400"; SetProperty.
    const Bytes expected = {0x96, 5, 0,    0, 'b', 'o', 'x', 0,  //
                            0x96, 9, 0,    6, 0,   0,   0,   0,   0,   0,
                            0,    0, 0x96, 5, 0,   0,   '4', '0', '0', 0,  //
                            0x23};
    ASSERT_GE(action.Body.size(), expected.size());
    // The frame actions are compared byte for byte; the rest must then parse as the FSCommand and
    // the Stop.
    EXPECT_EQ(Bytes(action.Body.begin(), action.Body.begin() + expected.size()), expected);
    const Tag rest{TagCode::DoAction, false,
                   Bytes(action.Body.begin() + expected.size(), action.Body.end())};
    constexpr uint8_t kGetUrl = 0x83, kStop = 0x07;
    EXPECT_EQ(ReadActions(rest),
              (std::vector<Action>{{kGetUrl, "FSCommand:lesson", "ready"}, {kStop, {}, {}}}));
}

TEST(SwfActions, NumbersAreDoublesHighHalfFirstAndFunctionsCarryTheirBody) {
    Actions number;
    number.PushNumber(289.75);
    // 289.75 = 0x40721C0000000000
    EXPECT_EQ(number.Bytes(), (Bytes{0x96, 9, 0, 6, 0x00, 0x1C, 0x72, 0x40, 0, 0, 0, 0}));

    Actions body;
    body.PushBool(true).Return();
    Actions function;
    // DefineFunction stores an empty name, the parameter count and names, and the body's length;
    // the body itself follows the record.
    function.DefineFunction({"a", "bc"}, body).PushNull();
    // Record length 10 = 1 for the name's NUL + 2 for the count + 2 + 3 for the parameter names +
    // 2 for the body length, 6. The body is Push true (type 5) and 0x3E, Return; PushNull is a
    // Push of type 2.
    EXPECT_EQ(function.Bytes(), (Bytes{0x9B, 10, 0, 0, 2, 0,    'a', 0, 'b', 'c', 0, 6, 0,  //
                                       0x96, 2,  0, 5, 1, 0x3E,                             //
                                       0x96, 1,  0, 2}));
}

// A movie with one radial gradient, changed as each case says.
TEST(SwfWriter, RefusesGradientsAndFramesTheFormatCannotHold) {
    const std::vector<std::pair<std::function<void(Movie&)>, std::string>> cases = {
        {[](Movie& m) { m.Frames = 0; }, "frame count 0 is out of range"},
        {[](Movie& m) { m.Gradients[0].Stops.clear(); }, "gradient stops 0 is out of range"},
        {[](Movie& m) { m.Gradients[0].Stops.resize(9); },
         "gradient stops 9 is out of range (1 to 8)"},
        {[](Movie& m) { m.Gradients[0].Stops[1].Ratio = 9; },
         "gradient ratio 9 is out of range (10"},
        {[](Movie& m) { m.Gradients[0].Stops[0].Alpha = 256; }, "gradient opacity 256"},
        {[](Movie& m) { m.Gradients[0].Radius = 0; }, "gradient radius 0"},
        {[](Movie& m) { m.Gradients[0].Kind = GradientKind::Focal, m.Gradients[0].Focus = 1.5; },
         "focal point 1.5 is out of range"},
        {[](Movie& m) { m.Gradients[0].Filter = ColorMatrix{std::nanf("")}; }, "not finite"},
        {[](Movie& m) { m.Version = 7, m.Gradients[0].Filter = ColorMatrix{}; },
         "version of a movie with filters or focal gradients 7"},
    };
    for (const auto& [change, message] : cases) {
        SCOPED_TRACE(message);
        Movie movie = Blank(100, 100, 0xFFFFFF, 12);
        // The base movie is one 64 by 64 radial gradient of radius 32 with stops at ratios 10 and
        // 200, which each case breaks in one way.
        GradientRect& gradient = movie.Gradients.emplace_back();
        gradient.Width = gradient.Height = 64;
        gradient.Radius = 32;
        gradient.Stops = {{10, 0xFF0000, 255}, {200, 0x0000FF, 255}};
        // A stop's ratio may not fall below the one before it, so 9 after 10 is refused with a
        // range starting at 10.
        change(movie);
        try {
            WriteMovie(movie, false);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kel::swf
