#pragma once
// The lesson movie as the Flash control serves it to the emulator. The emulator offers no way to
// reach a movie's clips or variables from outside, so an AVM1 lesson movie is served with a few
// actions added to the end of its first frame that load the player's bridge movie into a high
// level; the bridge acts on _level0 for the control. The lesson file itself is never changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The level the bridge movie is loaded into, far above any a lesson loads its own movies into.
inline constexpr int kBridgeLevel = 9999;
// A movie larger than this, stored or inflated, is served as it is rather than held in memory
// twice over.
inline constexpr uint64_t kMaxBridgedMovie = uint64_t{512} << 20;

// The movie with the bridge loader added to its first frame: a plain ("FWS") movie of the same
// version whose tags are the original ones in their order, with one DoAction tag more right
// before the first ShowFrame. The loader loads `bridgeUrl` into _level<kBridgeLevel> unless a
// movie is already there (a movie that loops passes its first frame again and again).
// nullopt when the movie is to be served as it is: an AVM2 movie, a signature other than "FWS"
// or "CWS", a body that does not inflate or ends before its first frame does, a movie larger
// than kMaxBridgedMovie.
std::optional<std::vector<uint8_t>> AddBridgeLoader(std::span<const uint8_t> movie,
                                                    std::string_view bridgeUrl);

// A clip target of the control's TSetProperty ("btt/quit", "/btt/quit", "_level0/btt") as the
// bridge, which runs in its own level, must name it: from _level0.
std::string BridgeTarget(std::string_view target);
// A variable name of the control's SetVariable ("movieq", "_root.movieq", "/btt:count") as the
// bridge must name it: from _level0.
std::string BridgeVariable(std::string_view name);

}  // namespace kel
