// make_swf: writes a Flash movie of one frame (AVM1, SWF version 8) from its command line.
// Exit status 0 on success, 1 on an error, 2 when the command line is wrong.

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Error.h"
#include "ReplaceFile.h"
#include "SwfWriter.h"

namespace {

// Turns the command line into an Options value (output path, compression flag and a
// kel::swf::Movie), then hands the Movie to WriteMovie and stores the bytes through a
// ReplacingFile. Arguments gives out the words after each option one at a time, checking each one
// as it is read and throwing UsageError for a missing or malformed word. ClipAt resolves
// slash-separated paths in the nested Clip tree. Several options change an item given earlier
// (--filter and --move the last --gradient, --bind the last --text, --clip-rect a clip placed by
// --clip), so the order of the command line matters.
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: make_swf OUT.swf [--compress] --stage W H --background RRGGBB [--fps N]\n"
    "                [--frames N] [--rect X Y W H RRGGBB]...\n"
    "                [--gradient KIND X Y W H RADIUS STOPS [--filter MATRIX] [--move DX DY]]...\n"
    "                [--text X Y FONT SIZE RRGGBB TEXT]... [--fscommand COMMAND ARGS]...\n"
    "                [--version N] [--avm2] [--metadata SIZE]\n"
    "                [--clip PATH X Y]... [--clip-rect PATH X Y W H RRGGBB]...\n"
    "                [--set-property TARGET INDEX VALUE]... [--bind VARIABLE]...\n\n"
    "Writes a movie for AVM1 (SWF version 8). Positions and sizes are stage pixels, X Y the\n"
    "top-left corner. Solid rectangles, then gradient rectangles, are drawn in order, below\n"
    "the texts; a text is a read-only field in the device font FONT (the player draws it\n"
    "with the system's font of that name), SIZE pixels high. The first frame sends the\n"
    "FSCommands in order; a movie of one frame then stops, one of several (--frames) loops.\n"
    "--compress writes \"CWS\" (zlib), else \"FWS\"; --fps defaults to 12.\n"
    "--version sets the SWF version (4 to 40); --avm2 marks the movie ActionScript 3 (its\n"
    "actions then do not run); --metadata puts a Metadata tag of SIZE bytes ahead of the\n"
    "background colour. --clip places a movie clip, above the texts, named by the last\n"
    "element of PATH (\"btt/quit\": a clip \"quit\" inside the clip \"btt\", given before it)\n"
    "at X Y of its parent; --clip-rect draws a rectangle inside the clip PATH at X Y of its\n"
    "space. --set-property makes the frame's own actions, before the FSCommands, set the\n"
    "property INDEX (0 _x, 1 _y, 7 _visible) of the clip TARGET to VALUE. --bind makes the\n"
    "last --text before it show the root's VARIABLE (its text is the variable's first value).\n\n"
    "A gradient rectangle: KIND is linear (the ramp from the left edge to the right one),\n"
    "radial (circles around the centre, the ramp's end RADIUS pixels out) or focal:F (radial,\n"
    "the ramp starting F times the radius right of the centre, -1 <= F <= 1). STOPS is the\n"
    "ramp, RATIO:RRGGBB[AA] with ratios 0 to 255 ascending, separated by commas, e.g.\n"
    "0:FF0000,255:0000FF80. --filter places it through a colour matrix of 20 numbers\n"
    "separated by commas (rows R, G, B, A of factors for R G B A and an offset; SWF 8 and\n"
    "later, as focal gradients); --move moves it by DX DY pixels a frame, back in at the\n"
    "stage's opposite edge.\n";

// Only the parsing stage catches this type, so only a wrong command line gets the usage text and
// exit status 2.
class UsageError : public kel::Error {
  public:
    using kel::Error::Error;
};

// The arguments of one option after another, each checked as it is taken.
class Arguments {
  public:
    // Skips argv[0], the program's name, and keeps the rest as strings.
    Arguments(int argc, char** argv) : FArgs(argv + 1, argv + argc) {}

    bool AtEnd() const { return FNext >= FArgs.size(); }

    // Every other reader goes through this one, so each reader takes exactly one word; `what`
    // names that word in the message when the command line ends too early.
    std::string Text(const char* what) {
        if (AtEnd())
            throw UsageError(kel::Format("%s is missing", what));
        return FArgs[FNext++];
    }

    // The whole word must parse: "12px" fails because parsing must end at the word's end.
    // std::from_chars takes no leading '+' or spaces, and a value out of the type's range is an
    // error too.
    int Int(const char* what) { return Parsed<int>(what, "a whole number"); }
    double Number(const char* what) { return Parsed<double>(what, "a number"); }

    // Six hexadecimal digits, an optional '#' before them.
    uint32_t Color(const char* what) {
        // Example: "#00FF80" drops the '#', and "00FF80" parses to 0x00FF80. The length check
        // rejects five or seven digits. A '-' or "0x" is rejected because the parse is unsigned
        // and must use every digit.
        const std::string text = Text(what);
        std::string_view digits = text;
        if (digits.starts_with('#'))
            digits.remove_prefix(1);
        uint32_t value = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.size() != 6 || ec != std::errc() || end != digits.data() + digits.size())
            throw UsageError(kel::Format("%s \"%s\" is not a colour RRGGBB", what, text.c_str()));
        return value;
    }

    // The X Y W H of `option` ("--rect X" ...), into `box`.
    template <typename Box>
    void Bounds(const std::string& option, Box& box) {
        box.X = Int((option + " X").c_str());
        box.Y = Int((option + " Y").c_str());
        box.Width = Int((option + " W").c_str());
        box.Height = Int((option + " H").c_str());
    }

    // X Y W H RRGGBB.
    kel::swf::Rect Rect(const std::string& option) {
        kel::swf::Rect rect;
        Bounds(option, rect);
        rect.Color = Color((option + " colour").c_str());
        return rect;
    }

    // "linear", "radial" or "focal:F".
    void GradientKind(const char* what, kel::swf::GradientRect& rect) {
        const std::string text = Text(what);
        // The gradient's Focus is set only for "focal:".
        if (text == "linear" || text == "radial") {
            rect.Kind =
                text == "linear" ? kel::swf::GradientKind::Linear : kel::swf::GradientKind::Radial;
            return;
        }
        if (!text.starts_with("focal:"))
            throw UsageError(
                kel::Format("%s \"%s\" is not linear, radial or focal:F", what, text.c_str()));
        rect.Kind = kel::swf::GradientKind::Focal;
        // Skips the 6 characters of "focal:". A bare "focal:" leaves empty text, which fails to
        // parse. The range -1..1 is not checked here.
        rect.Focus = ParsedText<double>(what, text.substr(6), "a number");
    }

    // RATIO:RRGGBB[AA],...
    std::vector<kel::swf::GradientStop> Stops(const char* what) {
        std::vector<kel::swf::GradientStop> stops;
        // Example: "0:FF0000,255:0000FF80" gives two items. Ratio order and stop count are not
        // checked here; WriteMovie rejects stops out of order or too many.
        for (const std::string& item : Split(Text(what))) {
            const size_t colon = item.find(':');
            // An item without a colon gets an empty colour, which fails the length check below. An
            // empty STOPS is also caught here, because Split still returns one empty item.
            const std::string colour = colon == std::string::npos ? "" : item.substr(colon + 1);
            if (colour.size() != 6 && colour.size() != 8)
                throw UsageError(
                    kel::Format("%s \"%s\" is not RATIO:RRGGBB[AA]", what, item.c_str()));
            kel::swf::GradientStop& stop = stops.emplace_back();
            // With a colon at npos, substr(0, npos) would be the whole item, but that case has
            // already thrown.
            stop.Ratio = ParsedText<int>(what, item.substr(0, colon), "a whole number");
            const uint32_t value = HexColour(what, colour);
            // Eight digits carry alpha in the low byte. Example: "0000FF80" is 0x0000FF80, giving
            // Color 0x0000FF and Alpha 0x80 (128). Six digits are fully opaque.
            stop.Color = colour.size() == 8 ? value >> 8 : value;
            stop.Alpha = colour.size() == 8 ? static_cast<int>(value & 0xFF) : 0xFF;
        }
        return stops;
    }

    kel::swf::ColorMatrix Matrix(const char* what) {
        const std::vector<std::string> items = Split(Text(what));
        // Filled row by row, R, G, B, A, with five numbers per row. Each number is parsed as a
        // double and then narrowed to float.
        kel::swf::ColorMatrix matrix{};
        if (items.size() != matrix.size())
            throw UsageError(kel::Format("%s needs 20 numbers, not %zu", what, items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            matrix[i] = static_cast<float>(ParsedText<double>(what, items[i], "a number"));
        return matrix;
    }

  private:
    // Always returns at least one item. "a,,b" gives "a", "", "b", and a trailing comma adds an
    // empty last item. Callers reject empty items when they fail to parse.
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> items;
        size_t start = 0;
        for (size_t comma = text.find(','); comma != std::string::npos;
             start = comma + 1, comma = text.find(',', start))
            items.push_back(text.substr(start, comma - start));
        items.push_back(text.substr(start));
        return items;
    }

    // Does not check the length; Stops checks for 6 or 8 digits before calling it.
    static uint32_t HexColour(const char* what, const std::string& digits) {
        uint32_t value = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (ec != std::errc() || end != digits.data() + digits.size())
            throw UsageError(kel::Format("%s \"%s\" is not a colour", what, digits.c_str()));
        return value;
    }

    template <typename T>
    static T ParsedText(const char* what, const std::string& text, const char* kind) {
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            throw UsageError(kel::Format("%s \"%s\" is not %s", what, text.c_str(), kind));
        return value;
    }

    template <typename T>
    T Parsed(const char* what, const char* kind) {
        return ParsedText<T>(what, Text(what), kind);
    }

    // FNext is the index of the next unread word in FArgs.
    std::vector<std::string> FArgs;
    size_t FNext = 0;
};

// The clip a PATH names ("btt/quit"): its parent must be there already, the clip itself is
// added when `create`.
kel::swf::Clip& ClipAt(std::vector<kel::swf::Clip>& clips, std::string_view path, bool create) {
    // Only the first path element is matched at this level; the rest is resolved by recursing into
    // that clip's children. Example: "btt/quit" with create finds "btt", recurses with "quit",
    // does not find it and appends it there at (0, 0). A missing parent, or a missing clip when
    // not creating, throws "no clip". The reference returned points into a vector, so it is only
    // valid until another clip is added to that same vector.
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    for (kel::swf::Clip& clip : clips) {
        if (clip.Name != name)
            continue;
        if (slash == std::string_view::npos) {
            if (create)
                throw UsageError(kel::Format("clip %.*s is given twice",
                                             static_cast<int>(path.size()), path.data()));
            return clip;
        }
        return ClipAt(clip.Clips, path.substr(slash + 1), create);
    }
    if (create && slash == std::string_view::npos) {
        clips.push_back({std::string(name), 0, 0, {}, {}});
        return clips.back();
    }
    throw UsageError(kel::Format("no clip %.*s", static_cast<int>(name.size()), name.data()));
}

struct Options {
    std::string Out;
    bool Compress = false;
    kel::swf::Movie Movie;
};

Options Parse(Arguments& args) {
    Options options;
    // --stage and --background are required; these flags record that they were seen.
    bool hasStage = false;
    bool hasBackground = false;
    while (!args.AtEnd()) {
        const std::string arg = args.Text("argument");
        if (arg == "--compress") {
            options.Compress = true;
        } else if (arg == "--stage") {
            options.Movie.Width = args.Int("--stage W");
            options.Movie.Height = args.Int("--stage H");
            hasStage = true;
        } else if (arg == "--background") {
            options.Movie.Background = args.Color("--background");
            hasBackground = true;
        } else if (arg == "--fps") {
            options.Movie.FrameRate = args.Number("--fps");
        } else if (arg == "--rect") {
            options.Movie.Rects.push_back(args.Rect("--rect"));
        } else if (arg == "--frames") {
            options.Movie.Frames = args.Int("--frames");
        } else if (arg == "--gradient") {
            // The gradient is appended first and then filled in, so --filter and --move can find
            // it as the last one.
            kel::swf::GradientRect& rect = options.Movie.Gradients.emplace_back();
            args.GradientKind("--gradient KIND", rect);
            args.Bounds("--gradient", rect);
            rect.Radius = args.Int("--gradient RADIUS");
            rect.Stops = args.Stops("--gradient STOPS");
        } else if (arg == "--filter" || arg == "--move") {
            // Applies to the last --gradient given so far. Giving an option again for the same
            // gradient replaces the earlier value.
            if (options.Movie.Gradients.empty())
                throw UsageError(kel::Format("%s follows no --gradient", arg.c_str()));
            kel::swf::GradientRect& rect = options.Movie.Gradients.back();
            if (arg == "--filter") {
                rect.Filter = args.Matrix("--filter MATRIX");
            } else {
                rect.DX = args.Int("--move DX");
                rect.DY = args.Int("--move DY");
            }
        } else if (arg == "--text") {
            kel::swf::Text& text = options.Movie.Texts.emplace_back();
            text.X = args.Int("--text X");
            text.Y = args.Int("--text Y");
            text.Font = args.Text("--text FONT");
            text.Size = args.Int("--text SIZE");
            text.Color = args.Color("--text colour");
            text.Content = args.Text("--text TEXT");
        } else if (arg == "--fscommand") {
            kel::swf::FsCommand& command = options.Movie.FsCommands.emplace_back();
            command.Command = args.Text("--fscommand COMMAND");
            command.Args = args.Text("--fscommand ARGS");
        } else if (arg == "--version") {
            const int version = args.Int("--version");
            // Only checks that the value fits in uint8_t; WriteMovie enforces the range 4..40.
            if (version < 0 || version > 0xFF)
                throw UsageError(kel::Format("--version %d is not a version", version));
            options.Movie.Version = static_cast<uint8_t>(version);
        } else if (arg == "--avm2") {
            options.Movie.Avm2 = true;
        } else if (arg == "--metadata") {
            const int size = args.Int("--metadata SIZE");
            // Zero is refused because a MetadataSize of 0 means no Metadata tag.
            if (size < 1)
                throw UsageError("--metadata SIZE must be 1 or more");
            options.Movie.MetadataSize = static_cast<size_t>(size);
        } else if (arg == "--clip") {
            // Creating the clip first lets a later --clip or --clip-rect find it by its path. The
            // parent must already be placed, and the same path may not be given twice.
            kel::swf::Clip& clip = ClipAt(options.Movie.Clips, args.Text("--clip PATH"), true);
            clip.X = args.Int("--clip X");
            clip.Y = args.Int("--clip Y");
        } else if (arg == "--clip-rect") {
            kel::swf::Clip& clip =
                ClipAt(options.Movie.Clips, args.Text("--clip-rect PATH"), false);
            clip.Rects.push_back(args.Rect("--clip-rect"));
        } else if (arg == "--set-property") {
            const std::string target = args.Text("--set-property TARGET");
            const int index = args.Int("--set-property INDEX");
            const std::string value = args.Text("--set-property VALUE");
            // Pushes the target, the property index as a number, and the value as a string, then
            // SetProperty. Each --set-property appends to the first frame's actions in
            // command-line order.
            options.Movie.FrameActions.PushString(target)
                .PushNumber(index)
                .PushString(value)
                .SetProperty();
        } else if (arg == "--bind") {
            // The variable is read before the check, so a --bind with no word reports the missing
            // VARIABLE first.
            const std::string variable = args.Text("--bind VARIABLE");
            if (options.Movie.Texts.empty())
                throw UsageError("--bind needs a --text before it");
            options.Movie.Texts.back().Variable = variable;
        } else if (arg.starts_with("-")) {
            throw UsageError(kel::Format("unknown option %s", arg.c_str()));
        } else if (options.Out.empty()) {
            options.Out = arg;
        } else {
            throw UsageError(kel::Format("a second output file: %s", arg.c_str()));
        }
    }
    if (options.Out.empty())
        throw UsageError("the output file is missing");
    if (!hasStage)
        throw UsageError("--stage is missing");
    if (!hasBackground)
        throw UsageError("--background is missing");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is shown only when "-h" or "--help" is the sole argument; among other arguments it is
    // an unknown option.
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Declared outside the try so it still holds the parsed options after the block.
    Options options;
    try {
        Arguments args(argc, argv);
        options = Parse(args);
    } catch (const UsageError& e) {
        // The message, a blank line, then the usage text, all on stderr.
        std::fprintf(stderr, "make_swf: %s\n\n%s", e.what(), kUsage);
        return kExitUsage;
    }
    try {
        // Range checks on the Movie happen here, so these errors are reported without the usage
        // text.
        const std::vector<uint8_t> bytes = kel::swf::WriteMovie(options.Movie, options.Compress);
        kel::ReplacingFile file(options.Out, 0666);
        file.Write(bytes.data(), bytes.size());
        // Commit is called only after the whole movie has been written.
        file.Commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_swf: %s\n", e.what());
        return kExitError;
    }
    return 0;
}
