#pragma once
// Writes small Flash movies for AVM1 (SWF version 8 unless asked for another): a background
// colour, solid rectangles, rectangles filled with gradients (optionally through a colour-matrix
// filter, and moving from frame to frame), text fields in device fonts, named movie clips,
// actions and FSCommands. The project's sample lessons, its bridge movie and tests make their
// movies with it.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SwfBytes.h"

namespace kel::swf {

constexpr uint8_t kVersion = 8;
constexpr int kTwipsPerPixel = 20;
// The largest stage Flash accepts, in pixels; rectangles keep within it too, so that every
// edge fits the 17 bits a straight edge can hold.
constexpr int kMaxStageSize = 2880;

// The tag codes this writer uses.
enum class TagCode : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    SetBackgroundColor = 9,
    DoAction = 12,
    PlaceObject2 = 26,
    DefineEditText = 37,
    FrameLabel = 43,
    DefineSprite = 39,
    DefineShape3 = 32,
    DefineFont2 = 48,
    FileAttributes = 69,
    PlaceObject3 = 70,
    Metadata = 77,
    DefineShape4 = 83,
};

// Positions and sizes are stage pixels; colours are 0xRRGGBB.
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    uint32_t Color = 0;
};

// A point of a gradient's colour ramp: at `Ratio` (0, the ramp's start, to 255, its end) the
// colour 0xRRGGBB with the opacity `Alpha` (0 to 255). Between two stops the colour changes
// linearly in RGB.
struct GradientStop {
    int Ratio = 0;
    uint32_t Color = 0;
    int Alpha = 255;
    bool operator==(const GradientStop&) const = default;
};

enum class GradientKind { Linear, Radial, Focal };

// A colour-matrix filter as Flash applies it: each output channel (R, G, B, A in that order) is
// its row's first four numbers times the input channels (0 to 255) plus its fifth number,
// clamped to 0 to 255.
using ColorMatrix = std::array<float, 20>;

// A rectangle filled with a gradient (DefineShape3; DefineShape4 for a focal one). Linear: the
// ramp runs from the rectangle's left edge to its right edge. Radial: circles around the
// rectangle's centre, the ramp's end `Radius` pixels from it. Focal: as radial, but the ramp
// starts at the focal point, `Focus` (-1 to 1) times the radius right of the centre. Beyond the
// ramp's end its last colour goes on. With a `Filter` the rectangle is placed through that
// colour matrix (PlaceObject3, SWF 8 and later). In a movie of several frames it moves by
// (DX, DY) pixels a frame and comes back in at the stage's opposite edge.
struct GradientRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    GradientKind Kind = GradientKind::Radial;
    int Radius = 0;
    double Focus = 0;
    std::vector<GradientStop> Stops;  // 1 to 15 (8 for linear and radial), ratios ascending
    std::optional<ColorMatrix> Filter;
    int DX = 0;
    int DY = 0;
};

// A read-only, unselectable text field whose top-left corner is at (X, Y), in the device font
// `Font` (the player draws it with a system font of that name), `Size` pixels high. Font and
// Content are UTF-8.
struct Text {
    int X = 0;
    int Y = 0;
    std::string Font;
    int Size = 0;
    uint32_t Color = 0;
    std::string Content;
    // The variable of the movie's root the field shows and edits; empty for none.
    std::string Variable = {};
};

// Sent by the first frame, in order, as Flash 5-8 movies send them (a GetURL to
// "FSCommand:<Command>" with <Args> as the target).
struct FsCommand {
    std::string Command;
    std::string Args;
};

// A movie clip (a sprite of one frame) placed by name, at (X, Y) of its parent: the stage or
// another clip. Its rectangles are in its own space, drawn below its clips.
struct Clip {
    std::string Name;
    int X = 0;
    int Y = 0;
    std::vector<Rect> Rects;
    std::vector<Clip> Clips;
};

// AVM1 action records, written one after another as the format encodes them.
class Actions {
  public:
    Actions& PushString(std::string_view text);
    Actions& PushNumber(double value);
    Actions& PushNull();
    Actions& PushBool(bool value);
    Actions& GetVariable();
    Actions& SetVariable();
    Actions& GetMember();
    Actions& SetProperty();
    Actions& CallMethod();
    Actions& Pop();
    Actions& Return();
    // An anonymous function (left on the stack) with these parameters and this body.
    Actions& DefineFunction(std::initializer_list<std::string_view> params, const Actions& body);

    const std::vector<uint8_t>& Bytes() const { return FBytes.Bytes(); }

  private:
    Actions& Op(uint8_t code);
    Actions& Record(uint8_t code, const std::vector<uint8_t>& body);

    SwfBytes FBytes;
};

struct Movie {
    int Width = 0;  // the stage
    int Height = 0;
    uint32_t Background = 0xFFFFFF;
    double FrameRate = 12;
    std::vector<Rect> Rects;              // drawn in order, below the texts
    std::vector<GradientRect> Gradients;  // drawn in order, above the rectangles
    std::vector<Text> Texts;
    std::vector<FsCommand> FsCommands;

    uint8_t Version = kVersion;
    // An ActionScript 3 movie (version 9 or later); its frame's actions do not run.
    bool Avm2 = false;
    // A Metadata tag of this many bytes ahead of the background colour, as later authoring
    // tools write it; 0 for none.
    size_t MetadataSize = 0;
    std::vector<Clip> Clips;  // above the texts
    Actions FrameActions;     // run by the first frame before its FSCommands
    // A movie of several frames loops (its actions and FSCommands run each time round); one of a
    // single frame stops.
    int Frames = 1;
};

// The whole file: "FWS", or with `compress` "CWS" and the body after the 8-byte header as one
// zlib stream. A movie too small for the head the player reads its background colour from gets
// a frame label to fill it. Throws kel::Error naming what SWF cannot hold (a size or position out
// of range, a frame rate outside 1/256..255, a font name over 255 bytes, a text that is not UTF-8
// or holds a NUL, a clip without a name, a version outside 4..40, an ActionScript 3 movie before
// version 9, file attributes before version 8, a gradient's stops out of order or too many).
std::vector<uint8_t> WriteMovie(const Movie& movie, bool compress);

}  // namespace kel::swf
