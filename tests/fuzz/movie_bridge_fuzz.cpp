// Feeds arbitrary bytes to the rewriting of the served lesson movie, and to the naming of clips
// and variables from _level0.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "MovieBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> movie(data, size);
    constexpr std::string_view kUrl = "kel://lesson/~kelplayer/flashbridge.swf";
    const std::optional<std::vector<uint8_t>> served = kel::AddBridgeLoader(movie, kUrl);
    if (served) {
        // A plain movie of the same version whose length field is its length; a plain one
        // grows by the loader.
        const std::vector<uint8_t>& out = *served;
        if (size < 8 || out.size() < 8)
            __builtin_trap();
        const uint32_t length = out[4] | out[5] << 8 | out[6] << 16 | uint32_t{out[7]} << 24;
        if (length != out.size() || out[0] != 'F' || out[1] != 'W' || out[2] != 'S' ||
            out[3] != movie[3] || (movie[0] == 'F' && out.size() <= size))
            __builtin_trap();
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!kel::BridgeTarget(text).starts_with("_level") ||
        !kel::BridgeVariable(text).starts_with("_level"))
        __builtin_trap();
    return 0;
}
