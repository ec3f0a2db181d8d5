#include "SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include "Error.h"
#include "FlashInfo.h"
#include "SwfBytes.h"

namespace kel::swf {

namespace {

// The largest coordinate in twips the writer puts into a rectangle, whose fields hold up to
// 31 bits.
constexpr int64_t kMaxTwips = (int64_t{1} << 30) - 1;

constexpr uint8_t kActionGetUrl = 0x83;
constexpr uint8_t kActionStop = 0x07;
constexpr uint8_t kActionEnd = 0x00;
constexpr uint8_t kActionPop = 0x17;
constexpr uint8_t kActionGetVariable = 0x1C;
constexpr uint8_t kActionSetVariable = 0x1D;
constexpr uint8_t kActionSetProperty = 0x23;
constexpr uint8_t kActionReturn = 0x3E;
constexpr uint8_t kActionGetMember = 0x4E;
constexpr uint8_t kActionCallMethod = 0x52;
constexpr uint8_t kActionPush = 0x96;
constexpr uint8_t kActionDefineFunction = 0x9B;
// Push value types.
constexpr uint8_t kPushString = 0;
constexpr uint8_t kPushNull = 2;
constexpr uint8_t kPushBool = 5;
constexpr uint8_t kPushDouble = 6;

// The versions the writer's tags and actions are valid in.
constexpr int kMinVersion = 4;
constexpr int kMaxVersion = 40;
// FileAttributes: HasMetadata, ActionScript3; Metadata needs version 8, ActionScript 3 needs 9.
constexpr uint8_t kHasMetadata = 0x10;
constexpr uint8_t kActionScript3 = 0x08;
constexpr int kFileAttributesVersion = 8;
constexpr int kActionScript3Version = 9;

// DefineFont2: the character codes are 16 bits wide, as SWF 6 and later require.
constexpr uint8_t kFontWideCodes = 0x04;
// DefineEditText: HasText, ReadOnly, HasTextColor, HasFont; then NoSelect (UseOutlines off, so
// the text is drawn with the system's font of the name given).
constexpr uint8_t kEditTextFlags1 = 0x80 | 0x08 | 0x04 | 0x01;
constexpr uint8_t kEditTextFlags2 = 0x10;
// PlaceObject2: HasMatrix, HasCharacter; HasName for a clip.
constexpr uint8_t kPlaceFlags = 0x04 | 0x02;
// PlaceObject2 that moves what a depth holds: HasMatrix, Move.
constexpr uint8_t kMoveFlags = 0x04 | 0x01;
// PlaceObject3's second flags byte: HasFilterList.
constexpr uint8_t kPlaceHasFilterList = 0x01;
constexpr uint8_t kColorMatrixFilterId = 6;
// Fill style types of gradients.
constexpr uint8_t kLinearGradientFill = 0x10;
constexpr uint8_t kRadialGradientFill = 0x12;
constexpr uint8_t kFocalGradientFill = 0x13;
// A gradient is defined on a square from -16384 to 16384 twips, which its matrix maps onto the
// shape.
constexpr double kGradientSquareHalf = 16384;
// The first version with filters and focal gradients (PlaceObject3, DefineShape4).
constexpr int kFilterVersion = 8;
constexpr uint8_t kPlaceHasName = 0x20;
// A text field's margin between its bounds and its text, on every side.
constexpr int kTextGutter = 2;

// Bits a signed field needs for `value`, sign included.
int SignedBits(int64_t value) {
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? ~value : value);
    return std::bit_width(magnitude) + 1;
}

// A RECT from (xMin, yMin) to (xMax, yMax), in twips.
void WriteRect(SwfBytes& out, int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax) {
    int bits = 1;
    for (int64_t value : {xMin, xMax, yMin, yMax})
        bits = std::max(bits, SignedBits(value));
    out.Bits(bits, 5);
    for (int64_t value : {xMin, xMax, yMin, yMax})
        out.SignedBits(value, bits);
    out.Align();  // a RECT ends on a byte boundary, also before another one
}

// A MATRIX that only moves, by (x, y) twips.
void WriteTranslation(SwfBytes& out, int64_t x, int64_t y) {
    const int bits = std::max(SignedBits(x), SignedBits(y));
    out.Bits(0, 2);  // no scale, no rotation
    out.Bits(bits, 5);
    out.SignedBits(x, bits);
    out.SignedBits(y, bits);
}

// A MATRIX that scales both axes by `scale` and moves by (x, y) twips.
void WriteScaleTranslation(SwfBytes& out, double scale, int64_t x, int64_t y) {
    const int64_t fixed = std::llround(scale * 65536);  // 16.16 fixed point
    const int scaleBits = SignedBits(fixed);
    out.Bits(1, 1);
    out.Bits(scaleBits, 5);
    out.SignedBits(fixed, scaleBits);
    out.SignedBits(fixed, scaleBits);
    out.Bits(0, 1);  // no rotation
    const int bits = std::max(SignedBits(x), SignedBits(y));
    out.Bits(bits, 5);
    out.SignedBits(x, bits);
    out.SignedBits(y, bits);
    out.Align();
}

// Where a rectangle moving by `delta` a frame is at `frame`: what leaves the stage at one edge
// comes back in at the opposite one.
int WrappedPosition(int start, int delta, int frame, int size, int stage) {
    const int64_t span = int64_t{stage} + size;
    const int64_t moved = int64_t{start} + size + int64_t{delta} * frame;
    return static_cast<int>(((moved % span) + span) % span - size);
}

void WriteTag(SwfBytes& out, TagCode code, const SwfBytes& body) {
    out.TagHeader(static_cast<uint16_t>(code), body.Bytes().size());
    out.Append(body.Bytes());
}

// The code points of a UTF-8 text; throws for bytes that are not UTF-8 and for a NUL, which
// would end the string early in the movie.
std::vector<char32_t> CodePoints(std::string_view text, const char* what) {
    const auto notUtf8 = [&] {
        return Error(
            Format("%s is not UTF-8: \"%.*s\"", what, static_cast<int>(text.size()), text.data()));
    };
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i++]);
        const int extra = lead < 0x80         ? 0
                          : lead >> 5 == 0x06 ? 1
                          : lead >> 4 == 0x0E ? 2
                          : lead >> 3 == 0x1E ? 3
                                              : -1;
        if (extra < 0 || text.size() - i < static_cast<size_t>(extra))
            throw notUtf8();
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 0; k < extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i++]);
            if (next >> 6 != 0x2)
                throw notUtf8();
            code = code << 6 | (next & 0x3F);
        }
        if (code == 0)
            throw Error(Format("%s holds a NUL character", what));
        out.push_back(code);
    }
    return out;
}

void CheckRange(const char* what, int64_t value, int64_t low, int64_t high) {
    if (value < low || value > high)
        throw Error(Format("%s %lld is out of range (%lld to %lld)", what,
                           static_cast<long long>(value), static_cast<long long>(low),
                           static_cast<long long>(high)));
}

void CheckPosition(const char* what, int x, int y) {
    CheckRange(what, x, -kMaxStageSize, kMaxStageSize);
    CheckRange(what, y, -kMaxStageSize, kMaxStageSize);
}

// Wide enough for the text in whatever font the player finds for the name: a full em for every
// character (the widest, CJK and capitals such as W, take about that) and one em to spare,
// plus the gutters. A field has no border or background, so the spare width does not show.
int64_t TextFieldWidthTwips(const Text& text, size_t characters) {
    const int64_t pixels = (static_cast<int64_t>(characters) + 1) * text.Size + 2 * kTextGutter;
    return pixels * kTwipsPerPixel;
}

// A line of the text with room for CJK ascent and descent.
int64_t TextFieldHeightTwips(const Text& text) {
    return (text.Size * 3 / 2 + 2 * kTextGutter) * kTwipsPerPixel;
}

class MovieWriter {
  public:
    explicit MovieWriter(const Movie& movie) : FMovie(movie) {}

    std::vector<uint8_t> Body() {
        CheckRange("stage width", FMovie.Width, 1, kMaxStageSize);
        CheckRange("stage height", FMovie.Height, 1, kMaxStageSize);
        CheckRange("background colour", FMovie.Background, 0, 0xFFFFFF);
        const double rate = std::round(FMovie.FrameRate * 256);
        if (!(rate >= 1 && rate <= 0xFFFF))
            throw Error(Format("frame rate %g is out of range (1/256 to 255)", FMovie.FrameRate));

        CheckVersion();
        CheckRange("frame count", FMovie.Frames, 1, 0xFFFF);

        WriteRect(FOut, 0, int64_t{FMovie.Width} * kTwipsPerPixel, 0,
                  int64_t{FMovie.Height} * kTwipsPerPixel);
        FOut.U16(static_cast<uint16_t>(rate));  // 8.8 fixed point
        FOut.U16(static_cast<uint16_t>(FMovie.Frames));
        FileAttributesAndMetadata();
        // First, so that the colour lies within the body's head that players read it from.
        SwfBytes background;
        background.Rgb(FMovie.Background);
        WriteTag(FOut, TagCode::SetBackgroundColor, background);

        for (const Rect& rect : FMovie.Rects)
            DefineShape(rect);
        for (const GradientRect& gradient : FMovie.Gradients)
            DefineGradientShape(gradient);
        for (const Text& text : FMovie.Texts)
            DefineFont(text.Font);
        for (const Text& text : FMovie.Texts)
            DefineEditText(text);
        std::vector<Placement> clips;
        for (const Clip& clip : FMovie.Clips)
            clips.push_back(DefineClip(clip));
        for (size_t i = 0; i < FPlacements.size(); ++i)
            PlaceObject(FOut, static_cast<uint16_t>(i + 1), FPlacements[i]);
        PlaceClips(FOut, static_cast<uint16_t>(FPlacements.size() + 1), clips);
        DoAction();
        FrameLabelUpToHeadSize();
        WriteTag(FOut, TagCode::ShowFrame, {});
        for (int frame = 1; frame < FMovie.Frames; ++frame) {
            MoveGradients(frame);
            WriteTag(FOut, TagCode::ShowFrame, {});
        }
        WriteTag(FOut, TagCode::End, {});
        return std::move(FOut.Bytes());
    }

  private:
    struct Placement {
        uint16_t Id;
        int X;
        int Y;
        std::string Name;  // a clip's
        const GradientRect* Gradient = nullptr;
    };

    uint16_t NewId() { return ++FLastId; }

    // A rectangle of the solid fill, drawn clockwise from its top-left corner at (0, 0), placed
    // on the stage.
    void DefineShape(const Rect& rect) {
        const uint16_t id = DefineRectShape(rect);
        FPlacements.push_back({id, rect.X, rect.Y, {}});
    }

    uint16_t DefineRectShape(const Rect& rect) {
        CheckPosition("rectangle position", rect.X, rect.Y);
        CheckRange("rectangle width", rect.Width, 1, kMaxStageSize);
        CheckRange("rectangle height", rect.Height, 1, kMaxStageSize);
        CheckRange("rectangle colour", rect.Color, 0, 0xFFFFFF);
        const int64_t width = int64_t{rect.Width} * kTwipsPerPixel;
        const int64_t height = int64_t{rect.Height} * kTwipsPerPixel;
        const uint16_t id = NewId();

        SwfBytes body;
        body.U16(id);
        WriteRect(body, 0, width, 0, height);
        body.U8(1);  // one fill style: solid
        body.U8(0x00);
        body.Rgb(rect.Color);
        RectangleOutline(body, width, height);
        WriteTag(FOut, TagCode::DefineShape, body);
        return id;
    }

    // No line styles, and the outline of a rectangle of fill style 1 from (0, 0) clockwise.
    static void RectangleOutline(SwfBytes& body, int64_t width, int64_t height) {
        body.U8(0);       // no line styles
        body.Bits(1, 4);  // fill style index bits
        body.Bits(0, 4);  // line style index bits
        // A style change record: no new styles, no line style, fill style 1 (on the right of
        // the edges, so inside a clockwise outline), no fill style 0, a move to (0, 0).
        body.Bits(0b000101, 6);
        body.Bits(1, 5);
        body.SignedBits(0, 1);
        body.SignedBits(0, 1);
        body.Bits(1, 1);  // fill style 1
        for (const auto& [dx, dy] : {std::pair{width, int64_t{0}}, std::pair{int64_t{0}, height},
                                     std::pair{-width, int64_t{0}}, std::pair{int64_t{0}, -height}})
            StraightEdge(body, dx, dy);
        body.Bits(0, 6);  // end of shape
    }

    void CheckGradient(const GradientRect& rect) const {
        CheckPosition("gradient position", rect.X, rect.Y);
        CheckRange("gradient width", rect.Width, 1, kMaxStageSize);
        CheckRange("gradient height", rect.Height, 1, kMaxStageSize);
        CheckRange("gradient movement", rect.DX, -kMaxStageSize, kMaxStageSize);
        CheckRange("gradient movement", rect.DY, -kMaxStageSize, kMaxStageSize);
        if (rect.Kind != GradientKind::Linear)
            CheckRange("gradient radius", rect.Radius, 1, kMaxStageSize);
        if (rect.Kind == GradientKind::Focal && !(rect.Focus >= -1 && rect.Focus <= 1))
            throw Error(Format("focal point %g is out of range (-1 to 1)", rect.Focus));
        if (rect.Kind == GradientKind::Focal || rect.Filter)
            CheckRange("version of a movie with filters or focal gradients", FMovie.Version,
                       kFilterVersion, kMaxVersion);
        CheckRange("gradient stops", static_cast<int64_t>(rect.Stops.size()), 1,
                   rect.Kind == GradientKind::Focal ? 15 : 8);
        int previous = 0;
        for (const GradientStop& stop : rect.Stops) {
            CheckRange("gradient ratio", stop.Ratio, previous, 0xFF);
            CheckRange("gradient colour", stop.Color, 0, 0xFFFFFF);
            CheckRange("gradient opacity", stop.Alpha, 0, 0xFF);
            previous = stop.Ratio;
        }
        if (rect.Filter)
            for (float value : *rect.Filter)
                if (!std::isfinite(value))
                    throw Error("a colour matrix holds a number that is not finite");
    }

    // A rectangle of a gradient fill: DefineShape3, whose colours carry an opacity, or
    // DefineShape4, the first to have focal gradients.
    void DefineGradientShape(const GradientRect& rect) {
        CheckGradient(rect);
        const bool focal = rect.Kind == GradientKind::Focal;
        const int64_t width = int64_t{rect.Width} * kTwipsPerPixel;
        const int64_t height = int64_t{rect.Height} * kTwipsPerPixel;
        const uint16_t id = NewId();

        SwfBytes body;
        body.U16(id);
        WriteRect(body, 0, width, 0, height);
        if (focal) {
            WriteRect(body, 0, width, 0, height);  // the edges' bounds: there are no lines
            body.U8(0);                            // even-odd fill, no strokes
        }
        body.U8(1);  // one fill style
        body.U8(rect.Kind == GradientKind::Linear ? kLinearGradientFill
                : focal                           ? kFocalGradientFill
                                                  : kRadialGradientFill);
        const double scale = rect.Kind == GradientKind::Linear
                                 ? static_cast<double>(width) / (2 * kGradientSquareHalf)
                                 : rect.Radius * kTwipsPerPixel / kGradientSquareHalf;
        WriteScaleTranslation(body, scale, width / 2, height / 2);
        body.Bits(0, 2);  // pad: the last colour goes on
        body.Bits(0, 2);  // interpolated in RGB
        body.Bits(static_cast<uint32_t>(rect.Stops.size()), 4);
        for (const GradientStop& stop : rect.Stops) {
            body.U8(static_cast<uint8_t>(stop.Ratio));
            body.Rgb(stop.Color);
            body.U8(static_cast<uint8_t>(stop.Alpha));
        }
        if (focal)  // 8.8 fixed point
            body.U16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(rect.Focus * 256))));
        RectangleOutline(body, width, height);
        WriteTag(FOut, focal ? TagCode::DefineShape4 : TagCode::DefineShape3, body);
        FPlacements.push_back({id, rect.X, rect.Y, {}, &rect});
    }

    // The moving gradients of a later frame, each where its movement has taken it.
    void MoveGradients(int frame) {
        for (size_t i = 0; i < FPlacements.size(); ++i) {
            const GradientRect* rect = FPlacements[i].Gradient;
            if (!rect || (rect->DX == 0 && rect->DY == 0))
                continue;
            SwfBytes body;
            body.U8(kMoveFlags);
            body.U16(static_cast<uint16_t>(i + 1));
            const int x = WrappedPosition(rect->X, rect->DX, frame, rect->Width, FMovie.Width);
            const int y = WrappedPosition(rect->Y, rect->DY, frame, rect->Height, FMovie.Height);
            WriteTranslation(body, int64_t{x} * kTwipsPerPixel, int64_t{y} * kTwipsPerPixel);
            WriteTag(FOut, TagCode::PlaceObject2, body);
        }
    }

    // A horizontal (dy 0) or vertical edge.
    static void StraightEdge(SwfBytes& body, int64_t dx, int64_t dy) {
        const bool vertical = dx == 0;
        const int64_t delta = vertical ? dy : dx;
        const int bits = std::max(2, SignedBits(delta));
        body.Bits(0x3, 2);  // edge record, straight
        body.Bits(bits - 2, 4);
        body.Bits(0, 1);  // not a general line
        body.Bits(vertical ? 1 : 0, 1);
        body.SignedBits(delta, bits);
    }

    // The device font of that name, defined once: a name and no glyphs.
    void DefineFont(const std::string& name) {
        if (FFonts.contains(name))
            return;
        if (name.empty() || name.size() > 0xFF)
            throw Error(Format("font name \"%s\" must be 1 to 255 bytes long", name.c_str()));
        CodePoints(name, "font name");
        const uint16_t id = NewId();
        SwfBytes body;
        body.U16(id);
        body.U8(kFontWideCodes);
        body.U8(0);  // no language
        body.U8(static_cast<uint8_t>(name.size()));
        body.Raw(name);
        body.U16(0);  // no glyphs
        // The code table offset even so: some readers expect it, the others stop before it.
        body.U16(2);
        WriteTag(FOut, TagCode::DefineFont2, body);
        FFonts.emplace(name, id);
    }

    void DefineEditText(const Text& text) {
        CheckPosition("text position", text.X, text.Y);
        CheckRange("text size", text.Size, 1, kMaxStageSize);
        CheckRange("text colour", text.Color, 0, 0xFFFFFF);
        const size_t characters = CodePoints(text.Content, "text").size();
        const int64_t width = TextFieldWidthTwips(text, characters);
        if (width > kMaxTwips)
            throw Error(Format("text of %zu characters is too long", characters));
        const uint16_t id = NewId();

        SwfBytes body;
        body.U16(id);
        WriteRect(body, 0, width, 0, TextFieldHeightTwips(text));
        body.U8(kEditTextFlags1);
        body.U8(kEditTextFlags2);
        body.U16(FFonts.at(text.Font));
        body.U16(static_cast<uint16_t>(text.Size * kTwipsPerPixel));
        body.Rgb(text.Color);
        body.U8(0xFF);  // opaque
        CodePoints(text.Variable, "text variable");
        body.String(text.Variable);
        body.String(text.Content);
        WriteTag(FOut, TagCode::DefineEditText, body);
        FPlacements.push_back({id, text.X, text.Y, {}});
    }

    static void PlaceObject(SwfBytes& out, uint16_t depth, const Placement& placement) {
        const ColorMatrix* filter = placement.Gradient && placement.Gradient->Filter
                                        ? &*placement.Gradient->Filter
                                        : nullptr;
        SwfBytes body;
        body.U8(placement.Name.empty() ? kPlaceFlags : kPlaceFlags | kPlaceHasName);
        if (filter)
            body.U8(kPlaceHasFilterList);
        body.U16(depth);
        body.U16(placement.Id);
        WriteTranslation(body, int64_t{placement.X} * kTwipsPerPixel,
                         int64_t{placement.Y} * kTwipsPerPixel);
        if (!placement.Name.empty())
            body.String(placement.Name);
        if (filter) {
            body.U8(1);  // one filter
            body.U8(kColorMatrixFilterId);
            for (float value : *filter)
                body.Float(value);
        }
        WriteTag(out, filter ? TagCode::PlaceObject3 : TagCode::PlaceObject2, body);
    }

    void CheckVersion() const {
        CheckRange("version", FMovie.Version, kMinVersion, kMaxVersion);
        if (FMovie.Avm2)
            CheckRange("version of an ActionScript 3 movie", FMovie.Version, kActionScript3Version,
                       kMaxVersion);
        if (FMovie.MetadataSize > 0)
            CheckRange("version of a movie with metadata", FMovie.Version, kFileAttributesVersion,
                       kMaxVersion);
    }

    // FileAttributes and Metadata come first in the movies that have them, ahead of the colour.
    void FileAttributesAndMetadata() {
        if (!FMovie.Avm2 && FMovie.MetadataSize == 0)
            return;
        SwfBytes attributes;
        attributes.U8((FMovie.Avm2 ? kActionScript3 : 0) |
                      (FMovie.MetadataSize > 0 ? kHasMetadata : 0));
        attributes.U8(0);
        attributes.U16(0);
        WriteTag(FOut, TagCode::FileAttributes, attributes);
        if (FMovie.MetadataSize == 0)
            return;
        std::string text = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>";
        text.resize(std::max(text.size(), FMovie.MetadataSize - 1), ' ');
        SwfBytes metadata;
        metadata.String(text);
        WriteTag(FOut, TagCode::Metadata, metadata);
    }

    // The clip's shapes and inner clips first, then the sprite that places them.
    Placement DefineClip(const Clip& clip) {
        if (clip.Name.empty())
            throw Error("a clip needs a name");
        CodePoints(clip.Name, "clip name");
        CheckPosition("clip position", clip.X, clip.Y);
        std::vector<Placement> rects;
        for (const Rect& rect : clip.Rects)
            rects.push_back({DefineRectShape(rect), rect.X, rect.Y, {}});
        std::vector<Placement> inner;
        for (const Clip& child : clip.Clips)
            inner.push_back(DefineClip(child));
        const uint16_t id = NewId();
        SwfBytes body;
        body.U16(id);
        body.U16(1);  // frame count
        for (size_t i = 0; i < rects.size(); ++i)
            PlaceObject(body, static_cast<uint16_t>(i + 1), rects[i]);
        PlaceClips(body, static_cast<uint16_t>(rects.size() + 1), inner);
        WriteTag(body, TagCode::ShowFrame, {});
        WriteTag(body, TagCode::End, {});
        WriteTag(FOut, TagCode::DefineSprite, body);
        return {id, clip.X, clip.Y, clip.Name};
    }

    static void PlaceClips(SwfBytes& out, uint16_t firstDepth,
                           const std::vector<Placement>& clips) {
        for (size_t i = 0; i < clips.size(); ++i)
            PlaceObject(out, static_cast<uint16_t>(firstDepth + i), clips[i]);
    }

    // The actions and FSCommands, then a stop in a movie of one frame, which would otherwise loop
    // and send them again and again.
    void DoAction() {
        SwfBytes body;
        body.Append(FMovie.FrameActions.Bytes());
        for (const FsCommand& command : FMovie.FsCommands) {
            const std::string url = "FSCommand:" + command.Command;
            CodePoints(url, "FSCommand");
            CodePoints(command.Args, "FSCommand argument string");
            SwfBytes getUrl;
            getUrl.String(url);
            getUrl.String(command.Args);
            if (getUrl.Bytes().size() > 0xFFFF)
                throw Error(Format("FSCommand \"%s\" is too long", command.Command.c_str()));
            body.Action(kActionGetUrl, getUrl.Bytes());
        }
        if (FMovie.Frames == 1)
            body.U8(kActionStop);
        body.U8(kActionEnd);
        WriteTag(FOut, TagCode::DoAction, body);
    }

    // Players read the background colour from the body's first kSwfHeadSize bytes and give up
    // on a plain movie shorter than that: a label for the frame makes up the difference.
    void FrameLabelUpToHeadSize() {
        constexpr size_t kHeadSize = kSwfHeadSize;
        constexpr size_t kShowFrameAndEnd = 4;
        constexpr size_t kLabelOverhead = 3;  // short tag header, terminating NUL
        const size_t size = FOut.Bytes().size() + kShowFrameAndEnd;
        if (size >= kHeadSize)
            return;
        std::string label = "frame";
        label.resize(std::max(label.size(), kHeadSize - size - kLabelOverhead), '_');
        SwfBytes body;
        body.String(label);
        WriteTag(FOut, TagCode::FrameLabel, body);
    }

    const Movie& FMovie;
    SwfBytes FOut;
    uint16_t FLastId = 0;
    std::map<std::string, uint16_t> FFonts;
    std::vector<Placement> FPlacements;
};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), data.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw Error("Cannot compress the movie");
    out.resize(size);
    return out;
}

}  // namespace

Actions& Actions::Op(uint8_t code) {
    FBytes.U8(code);
    return *this;
}

Actions& Actions::Record(uint8_t code, const std::vector<uint8_t>& body) {
    FBytes.Action(code, body);
    return *this;
}

Actions& Actions::PushString(std::string_view text) {
    CodePoints(text, "pushed string");
    SwfBytes body;
    body.U8(kPushString);
    body.String(text);
    return Record(kActionPush, body.Bytes());
}

Actions& Actions::PushNumber(double value) {
    // A double is stored as its two 32-bit halves, the high one first, each little-endian.
    const auto bits = std::bit_cast<uint64_t>(value);
    SwfBytes body;
    body.U8(kPushDouble);
    body.U32(static_cast<uint32_t>(bits >> 32));
    body.U32(static_cast<uint32_t>(bits));
    return Record(kActionPush, body.Bytes());
}

Actions& Actions::PushNull() {
    return Record(kActionPush, {kPushNull});
}

Actions& Actions::PushBool(bool value) {
    return Record(kActionPush, {kPushBool, static_cast<uint8_t>(value ? 1 : 0)});
}

Actions& Actions::GetVariable() {
    return Op(kActionGetVariable);
}

Actions& Actions::SetVariable() {
    return Op(kActionSetVariable);
}

Actions& Actions::GetMember() {
    return Op(kActionGetMember);
}

Actions& Actions::SetProperty() {
    return Op(kActionSetProperty);
}

Actions& Actions::CallMethod() {
    return Op(kActionCallMethod);
}

Actions& Actions::Pop() {
    return Op(kActionPop);
}

Actions& Actions::Return() {
    return Op(kActionReturn);
}

Actions& Actions::DefineFunction(std::initializer_list<std::string_view> params,
                                 const Actions& body) {
    if (body.Bytes().size() > 0xFFFF)
        throw Error("a function body is too long");
    SwfBytes head;
    head.String("");  // anonymous
    head.U16(static_cast<uint16_t>(params.size()));
    for (std::string_view param : params) {
        CodePoints(param, "parameter name");
        head.String(param);
    }
    head.U16(static_cast<uint16_t>(body.Bytes().size()));
    Record(kActionDefineFunction, head.Bytes());
    FBytes.Append(body.Bytes());
    return *this;
}

std::vector<uint8_t> WriteMovie(const Movie& movie, bool compress) {
    const std::vector<uint8_t> body = MovieWriter(movie).Body();
    SwfBytes out;
    out.Raw(compress ? "CWS" : "FWS");
    out.U8(movie.Version);
    out.U32(static_cast<uint32_t>(8 + body.size()));  // the inflated length for "CWS"
    out.Append(compress ? Compress(body) : body);
    return std::move(out.Bytes());
}

}  // namespace kel::swf
