#include "MovieBridge.h"

#include <algorithm>
#include <cstring>

#include "Error.h"
#include "FlashInfo.h"
#include "Inflate.h"
#include "SwfBytes.h"

namespace kel {

namespace {

constexpr size_t kFileHeaderSize = 8;
// FileAttributes: the movie's code is ActionScript 3.
constexpr uint8_t kActionScript3 = 0x08;
constexpr uint16_t kTagDoAbc = 82;
constexpr uint16_t kTagDoAbcOld = 72;

constexpr uint8_t kActionEnd = 0x00;
constexpr uint8_t kActionStringEquals = 0x13;
constexpr uint8_t kActionGetVariable = 0x1C;
constexpr uint8_t kActionTypeOf = 0x44;
constexpr uint8_t kActionGetUrl = 0x83;
constexpr uint8_t kActionPush = 0x96;
constexpr uint8_t kActionIf = 0x9D;

void PushString(SwfBytes& out, std::string_view text) {
    SwfBytes push;
    push.U8(0);  // string
    push.String(text);
    out.Action(kActionPush, push.Bytes());
}

// if (typeof(_levelN) != "movieclip") loadMovieNum(url, N), in actions every AVM1 version runs.
std::vector<uint8_t> LoaderActions(std::string_view bridgeUrl) {
    const std::string level = "_level" + std::to_string(kBridgeLevel);
    SwfBytes load;
    SwfBytes getUrl;
    getUrl.String(bridgeUrl);
    getUrl.String(level);
    load.Action(kActionGetUrl, getUrl.Bytes());

    SwfBytes out;
    PushString(out, level);
    out.U8(kActionGetVariable);
    out.U8(kActionTypeOf);
    PushString(out, "movieclip");
    out.U8(kActionStringEquals);
    SwfBytes skip;
    skip.U16(static_cast<uint16_t>(load.Bytes().size()));
    out.Action(kActionIf, skip.Bytes());
    out.Append(load.Bytes());
    out.U8(kActionEnd);

    SwfBytes tag;
    tag.TagHeader(kSwfTagDoAction, out.Bytes().size(), true);
    tag.Append(out.Bytes());
    return std::move(tag.Bytes());
}

// The inflated body of a plain or compressed movie, or nullopt.
std::optional<std::vector<uint8_t>> BodyOf(std::span<const uint8_t> movie) {
    if (movie.size() < kFileHeaderSize)
        return std::nullopt;
    const std::string_view signature(reinterpret_cast<const char*>(movie.data()), 3);
    const std::span<const uint8_t> stored = movie.subspan(kFileHeaderSize);
    if (stored.size() > kMaxBridgedMovie)
        return std::nullopt;
    if (signature == "FWS")
        return std::vector<uint8_t>(stored.begin(), stored.end());
    if (signature != "CWS")
        return std::nullopt;
    std::vector<uint8_t> body(stored.begin(), stored.end());
    try {
        DecompressStream(body, kMaxBridgedMovie);
    } catch (const Error&) {
        return std::nullopt;
    }
    return body;
}

// Where the loader goes: the offset of the first frame's ShowFrame (or of an End that comes
// first); nullopt for an AVM2 movie and for a body that ends or breaks before either.
std::optional<size_t> LoaderOffset(std::span<const uint8_t> body) {
    if (body.empty())
        return std::nullopt;
    size_t at = SwfFrameHeaderSize(body[0]);
    bool first = true;
    while (at < body.size()) {
        const std::optional<SwfTagHeader> tag = ReadSwfTagHeader(body.subspan(at));
        if (!tag || tag->Length > body.size() - at - tag->Size)
            return std::nullopt;
        if (tag->Code == kSwfTagShowFrame || tag->Code == kSwfTagEnd)
            return at;
        const bool avm2 = tag->Code == kTagDoAbc || tag->Code == kTagDoAbcOld ||
                          (first && tag->Code == kSwfTagFileAttributes && tag->Length > 0 &&
                           (body[at + tag->Size] & kActionScript3));
        if (avm2)
            return std::nullopt;
        at += tag->Size + tag->Length;
        first = false;
    }
    return std::nullopt;
}

// Whether `path` starts with the clip name `name`, a whole path element.
bool StartsWithElement(std::string_view path, std::string_view name) {
    return path.starts_with(name) &&
           (path.size() == name.size() ||
            std::string_view("./:").find(path[name.size()]) != std::string_view::npos);
}

// _level0 stands for the root a path starts from, "/" or "_root" or nothing.
std::string FromLevel0(std::string_view path, char separator) {
    if (path.starts_with("_level"))
        return std::string(path);
    if (StartsWithElement(path, "_root"))
        return "_level0" + std::string(path.substr(5));
    if (path.starts_with('/'))
        return "_level0" + std::string(path);
    if (path.empty())
        return "_level0";
    return "_level0" + std::string(1, separator) + std::string(path);
}

}  // namespace

std::optional<std::vector<uint8_t>> AddBridgeLoader(std::span<const uint8_t> movie,
                                                    std::string_view bridgeUrl) {
    const std::optional<std::vector<uint8_t>> body = BodyOf(movie);
    if (!body)
        return std::nullopt;
    const std::optional<size_t> at = LoaderOffset(*body);
    if (!at)
        return std::nullopt;
    const std::vector<uint8_t> loader = LoaderActions(bridgeUrl);
    const uint64_t length = kFileHeaderSize + body->size() + loader.size();
    if (length > UINT32_MAX)
        return std::nullopt;

    SwfBytes out;
    for (const uint8_t byte : {uint8_t{'F'}, uint8_t{'W'}, uint8_t{'S'}, movie[3]})
        out.U8(byte);
    out.U32(static_cast<uint32_t>(length));
    out.Append(std::span(*body).first(*at));
    out.Append(loader);
    out.Append(std::span(*body).subspan(*at));
    return std::move(out.Bytes());
}

std::string BridgeTarget(std::string_view target) {
    return FromLevel0(target, '/');
}

std::string BridgeVariable(std::string_view name) {
    // A path with a slash or a colon is in slash syntax ("/btt:count", "btt/x:count").
    const bool slashSyntax = name.find_first_of("/:") != std::string_view::npos;
    return FromLevel0(name, slashSyntax ? '/' : '.');
}

}  // namespace kel
