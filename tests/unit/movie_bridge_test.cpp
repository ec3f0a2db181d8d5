/*
 * Checks that AddBridgeLoader turns a lesson movie into an uncompressed one with one extra action
 * tag, which loads the bridge movie onto level 9999. It must return nothing for movies it cannot
 * or must not change. BridgeTarget and BridgeVariable are checked on path strings. Movies come
 * from swf::WriteMovie or are assembled from small byte constants. Parse splits input and output
 * into header fields and whole tags, inflating a compressed body with DecompressStream, so the two
 * can be compared tag by tag. Actions then splits the loader tag into action records for a
 * byte-level check.
 */
#include "MovieBridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FlashInfo.h"
#include "Inflate.h"
#include "SwfWriter.h"
#include "TestUtil.h"

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;

// The URL the loader asks for; its length sets the jump offset checked in the test below.
constexpr char kBridgeUrl[] = "kel://lesson/~kelplayer/flashbridge.swf";

struct Tag {
    uint16_t Code;
    Bytes Whole;  // header and body as stored
    bool operator==(const Tag&) const = default;
};

// Header fields and tags of a movie as Parse reads them. FrameHeader holds the raw bytes between
// the file header and the first tag.
struct Parsed {
    std::string Signature;
    uint8_t Version = 0;
    uint32_t FileLength = 0;
    Bytes FrameHeader;
    std::vector<Tag> Tags;
};

// Reads a whole movie; every tag must lie within the body and End must end it.
Parsed Parse(const Bytes& file) {
    Parsed movie;
    // The first eight bytes are the signature, the version and the file length; the body starts
    // after them.
    movie.Signature.assign(file.begin(), file.begin() + 3);
    movie.Version = file[3];
    // Little-endian length. The last byte is widened to uint32_t first, so shifting it by 24
    // cannot overflow a signed int. Example: bytes 0x40 0x00 0x00 0x00 give 64.
    movie.FileLength = file[4] | file[5] << 8 | file[6] << 16 | uint32_t{file[7]} << 24;
    Bytes body(file.begin() + 8, file.end());
    // A CWS body is inflated in place, so frame header and tags are always compared uncompressed.
    if (movie.Signature == "CWS")
        DecompressStream(body);
    // The frame header's size depends on its first byte, so it is read before the tag loop.
    const size_t frameHeader = SwfFrameHeaderSize(body.at(0));
    movie.FrameHeader.assign(body.begin(), body.begin() + frameHeader);
    for (size_t at = frameHeader; at < body.size();) {
        const std::optional<SwfTagHeader> tag = ReadSwfTagHeader(std::span(body).subspan(at));
        // Written as a subtraction so that a huge length cannot wrap around when added to at. An
        // absent header is treated the same as one that runs past the body.
        if (!tag || tag->Length > body.size() - at - tag->Size)
            throw std::runtime_error("a tag runs past the body");
        const size_t end = at + tag->Size + tag->Length;
        movie.Tags.push_back({tag->Code, Bytes(body.begin() + at, body.begin() + end)});
        at = end;
    }
    // End must be the last tag, since any byte after it would have started another tag.
    if (movie.Tags.empty() || movie.Tags.back().Code != kSwfTagEnd)
        throw std::runtime_error("no End tag at the end");
    return movie;
}

// The vendor's kind of lesson movie: a root clip "btt" with "quit", "sf" and "bz", and a first
// frame of its own actions that move a clip.
swf::Movie LessonMovie(uint8_t version) {
    // Size, colour and shapes are fixed; only the version varies between test instances.
    swf::Movie movie;
    movie.Version = version;
    movie.Width = 640;
    movie.Height = 480;
    movie.Background = 0x336699;
    movie.Rects = {{0, 0, 50, 50, 0xFF0000}};
    swf::Clip btt{"btt", 100, 300, {}, {}};
    for (const char* name : {"quit", "sf", "bz"})
        btt.Clips.push_back({name, 0, 0, {{0, 0, 20, 20, 0x00FF00}}, {}});
    movie.Clips = {btt};
    // Pushes three values and sets a property, so the first frame holds a DoAction tag of the
    // lesson's own.
    movie.FrameActions.PushString("box").PushNumber(0).PushString("400").SetProperty();
    movie.FsCommands = {{"lesson", "ready"}};
    return movie;
}

// One action record: its code and, for codes of 0x80 and above, the bytes that its length field
// covers.
struct Action {
    uint8_t Code;
    Bytes Record;  // what follows the code and length of a record with a body
};

std::vector<Action> Actions(const Tag& tag) {
    const SwfTagHeader header = *ReadSwfTagHeader(tag.Whole);
    const Bytes body(tag.Whole.begin() + header.Size, tag.Whole.end());
    std::vector<Action> actions;
    for (size_t at = 0; at < body.size();) {
        Action action{body[at++], {}};
        // Codes from 0x80 up carry a 16-bit little-endian length and a body; lower codes are a
        // single byte.
        if (action.Code >= 0x80) {
            const size_t length = body.at(at) | body.at(at + 1) << 8;
            action.Record.assign(body.begin() + at + 2, body.begin() + at + 2 + length);
            at += 2 + length;
        }
        actions.push_back(action);
        // Code 0 ends the list and must be the last byte of the tag body.
        if (action.Code == 0) {
            EXPECT_EQ(at, body.size()) << "actions after the end";
        }
    }
    return actions;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each text followed by a zero byte.
Bytes Cstrings(std::initializer_list<std::string> texts) {
    Bytes out;
    for (const std::string& text : texts) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    return out;
}

// Parameters: the movie version, and whether WriteMovie compresses the movie.
class AddBridgeLoaderTest : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(AddBridgeLoaderTest, KeepsEveryTagInOrderAndLoadsTheBridgeAtTheEndOfTheFirstFrame) {
    const auto [version, compress] = GetParam();
    const Bytes original = swf::WriteMovie(LessonMovie(static_cast<uint8_t>(version)), compress);
    const std::optional<Bytes> served = AddBridgeLoader(original, kBridgeUrl);
    ASSERT_TRUE(served);

    const Parsed before = Parse(original);
    const Parsed after = Parse(*served);
    // The served movie is uncompressed whatever the input; it keeps the version, and its length
    // field matches the new size.
    EXPECT_EQ(after.Signature, "FWS");
    EXPECT_EQ(after.Version, version);
    EXPECT_EQ(after.FileLength, served->size());
    EXPECT_EQ(after.FrameHeader, before.FrameHeader);

    // The original tags, then the loader right before the first ShowFrame: after the lesson's
    // own actions of that frame, which run first.
    ASSERT_EQ(after.Tags.size(), before.Tags.size() + 1);
    // Index of the first ShowFrame in the original. The loader takes this place, which moves
    // ShowFrame and every later tag back by one.
    size_t showFrame = 0;
    while (before.Tags[showFrame].Code != kSwfTagShowFrame)
        ++showFrame;
    std::vector<Tag> withoutLoader = after.Tags;
    const Tag loader = withoutLoader[showFrame];
    withoutLoader.erase(withoutLoader.begin() + static_cast<long>(showFrame));
    EXPECT_EQ(withoutLoader, before.Tags);
    ASSERT_EQ(loader.Code, kSwfTagDoAction);
    EXPECT_EQ(after.Tags[showFrame - 1].Code, kSwfTagDoAction) << "the lesson's own actions";

    // if (typeof(_level9999) eq "movieclip") skip; getURL(url, "_level9999")
    const std::vector<Action> actions = Actions(loader);
    std::vector<uint8_t> codes;
    for (const Action& action : actions)
        codes.push_back(action.Code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x96, 0x1C, 0x44, 0x96, 0x13, 0x9D, 0x83, 0x00}));
    const Bytes level = Cstrings({"_level9999"});
    // A zero byte, then the level name, as the first push record holds it.
    EXPECT_EQ(actions[0].Record, Concat({{0}, level}));
    const Bytes getUrl = Cstrings({kBridgeUrl, "_level9999"});
    // getUrl is the 39-byte URL and the 10-byte level name, each with its zero byte, so 51 bytes.
    // The jump below skips 3 + 51 = 54, stored as 54, 0.
    EXPECT_EQ(actions[6].Record, getUrl);
    // The jump skips exactly the GetURL record: code, length, body.
    EXPECT_EQ(actions[5].Record, (Bytes{static_cast<uint8_t>(3 + getUrl.size()), 0}));
}

// Names instances such as Swf8Compressed or Swf5Plain.
std::string VersionName(const testing::TestParamInfo<std::tuple<int, bool>>& info) {
    return "Swf" + std::to_string(std::get<0>(info.param)) +
           (std::get<1>(info.param) ? "Compressed" : "Plain");
}

// Five versions, each compressed or not: ten instances.
INSTANTIATE_TEST_SUITE_P(Versions, AddBridgeLoaderTest,
                         testing::Combine(testing::Values(5, 6, 7, 8, 10), testing::Bool()),
                         VersionName);

// Signature, version byte and the length as four little-endian bytes.
Bytes Header(const std::string& signature, uint8_t version, uint32_t length) {
    Bytes out(signature.begin(), signature.end());
    out.push_back(version);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(length >> 8 * i));
    return out;
}

// A plain movie of the given body; the file length is right.
Bytes Plain(const Bytes& body, uint8_t version = 6) {
    // The 8 counts the file header itself.
    Bytes out = Header("FWS", version, static_cast<uint32_t>(8 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Frame rectangle of no bits, 12 fps, one frame.
const Bytes kFrameHeader = {0x00, 0x00, 0x0C, 0x01, 0x00};

const Bytes kShowFrame = {0x40, 0x00};
const Bytes kEnd = {0x00, 0x00};
// The test below reads kColour's code as SetBackgroundColor.
const Bytes kColour = {0x43, 0x02, 0x11, 0x22, 0x33};

// With no ShowFrame, the loader goes right before End.
TEST(AddBridgeLoader, MovieWithoutShowFrameGetsTheLoaderBeforeEnd) {
    const Bytes original = Plain(Concat({kFrameHeader, kColour, kEnd}));
    const std::optional<Bytes> served = AddBridgeLoader(original, kBridgeUrl);
    ASSERT_TRUE(served);
    const Parsed after = Parse(*served);
    ASSERT_EQ(after.Tags.size(), 3u);
    EXPECT_EQ(after.Tags[0].Code, kSwfTagSetBackgroundColor);
    EXPECT_EQ(after.Tags[1].Code, kSwfTagDoAction);
    EXPECT_EQ(after.Tags[2].Code, kSwfTagEnd);
}

// After the first ShowFrame comes a tag that never ends, and there is no End. The movie is still
// served: the loader goes in before the first ShowFrame, and the bytes from it to the end are
// copied unchanged without having to be complete.
TEST(AddBridgeLoader, MovieCutOffAfterItsFirstFrameIsStillServedWithIt) {
    const Bytes original = Plain(Concat({kFrameHeader, kColour, kShowFrame, {0xBF, 0x00, 1}}));
    const std::optional<Bytes> served = AddBridgeLoader(original, kBridgeUrl);
    ASSERT_TRUE(served);
    // Parse would reject this output, so its last five bytes are compared directly.
    EXPECT_EQ(Bytes(served->end() - 5, served->end()), (Bytes{0x40, 0x00, 0xBF, 0x00, 1}));
}

// Each case must return nothing: movies marked Avm2, an unknown signature, non-movies, and any
// first frame that is damaged, cut off or runs past the end.
TEST(AddBridgeLoader, ServesAsItIsWhatItCannotOrMustNotChange) {
    swf::Movie avm2 = LessonMovie(10);
    avm2.Avm2 = true;
    const Bytes lesson = swf::WriteMovie(LessonMovie(6), true);
    Bytes damaged = lesson;
    // Every byte from offset 20 on is changed, damaging the compressed data.
    for (size_t i = 20; i < damaged.size(); ++i)
        damaged[i] ^= 0xA5;
    Bytes lzma = lesson;
    // Only the first letter of the signature changes; the case name calls it Lzma.
    lzma[0] = 'Z';
    // A short tag header followed by four zero bytes; the case name says which tag it stands for.
    const Bytes doAbc = {static_cast<uint8_t>(82 << 6 | 4), 82 >> 2, 0, 0, 0, 0};
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"ActionScript3", swf::WriteMovie(avm2, false)},
        {"ActionScript3Compressed", swf::WriteMovie(avm2, true)},
        {"DoAbcInFirstFrame", Plain(Concat({kFrameHeader, doAbc, kShowFrame, kEnd}), 9)},
        {"Lzma", lzma},
        {"NotAMovie", test::Bytes("GIF89a, a picture and not a movie")},
        {"Empty", {}},
        {"HeaderOnly", Header("FWS", 6, 8)},
        {"CompressedHeaderOnly", Header("CWS", 6, 100)},
        {"CompressedDamaged", damaged},
        {"CompressedCutOff", Bytes(lesson.begin(), lesson.begin() + 40)},
        {"EndsInFirstFrame", Plain(Concat({kFrameHeader, kColour}))},
        {"EndsInTagHeader", Plain(Concat({kFrameHeader, kColour, {0x3F}}))},
        {"TagRunsPastEnd",
         Plain(Concat({kFrameHeader, {0x3F, 0x03, 0xFF, 0xFF, 0xFF, 0x7F}, kShowFrame, kEnd}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AddBridgeLoader(c.file, kBridgeUrl));
    }
}

// Given paths are made absolute from _level0. A leading slash or an empty path gets _level0 in
// front, and _root as a whole first part becomes _level0, while _rooted is kept as a name and
// _level3 is kept as it is. Target and variable differ only for relative names with no slash or
// colon, such as movieq, btt.count and _rooted: the target joins with a slash, the variable with a
// dot.
TEST(BridgePaths, NameClipsAndVariablesFromLevel0) {
    const struct {
        const char* given;
        const char* target;
        const char* variable;
    } cases[] = {
        {"btt/quit", "_level0/btt/quit", "_level0/btt/quit"},
        {"/btt/quit", "_level0/btt/quit", "_level0/btt/quit"},
        {"_root.movieq", "_level0.movieq", "_level0.movieq"},
        {"_root/btt", "_level0/btt", "_level0/btt"},
        {"_root", "_level0", "_level0"},
        {"_rooted", "_level0/_rooted", "_level0._rooted"},
        {"_level3/btt", "_level3/btt", "_level3/btt"},
        {"movieq", "_level0/movieq", "_level0.movieq"},
        {"btt.count", "_level0/btt.count", "_level0.btt.count"},
        {"btt:count", "_level0/btt:count", "_level0/btt:count"},
        {"", "_level0", "_level0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(BridgeTarget(c.given), c.target);
        EXPECT_EQ(BridgeVariable(c.given), c.variable);
    }
}

}  // namespace
}  // namespace kel
