#pragma once
// Writes small Flash movies of one frame for AVM1 (SWF version 8 unless asked for another): a
// background colour, solid rectangles, text fields in device fonts, named movie clips, actions
// and FSCommands. The project's sample lessons, its bridge movie and tests make their movies
// with it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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
    DefineFont2 = 48,
    FileAttributes = 69,
    Metadata = 77,
};

// Positions and sizes are stage pixels; colours are 0xRRGGBB.
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    uint32_t Color = 0;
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

    const std::vector<uint8_t>& Bytes() const { return FBytes; }

  private:
    Actions& Op(uint8_t code);
    Actions& Record(uint8_t code, const std::vector<uint8_t>& body);

    std::vector<uint8_t> FBytes;
};

struct Movie {
    int Width = 0;  // the stage
    int Height = 0;
    uint32_t Background = 0xFFFFFF;
    double FrameRate = 12;
    std::vector<Rect> Rects;  // drawn in order, below the texts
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
};

// The whole file: "FWS", or with `compress` "CWS" and the body after the 8-byte header as one
// zlib stream. A movie too small for the head the player reads its background colour from gets
// a frame label to fill it. Throws kel::Error naming what SWF cannot hold (a size or position out
// of range, a frame rate outside 1/256..255, a font name over 255 bytes, a text that is not UTF-8
// or holds a NUL, a clip without a name, a version outside 4..40, an ActionScript 3 movie before
// version 9, file attributes before version 8).
std::vector<uint8_t> WriteMovie(const Movie& movie, bool compress);

}  // namespace kel::swf
