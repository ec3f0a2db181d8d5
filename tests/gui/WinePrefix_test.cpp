// The player's wine prefix: what a set-up that failed leaves is thrown away before it is tried
// again, and a prefix wine has set up is never.

#include "WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestUtil.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

TEST(WinePrefix, OnlyAPrefixWithoutWinesRegistryIsDiscarded) {
    const struct {
        const char* Name;
        std::vector<std::string> Files;  // made in the prefix before
        bool Kept;
    } cases[] = {
        {"a first set-up that failed", {"drive_c/windows/system32/.keep", "wineserver"}, false},
        {"a set-up prefix", {"system.reg", "drive_c/lesson/.keep"}, true},
        {"a set-up prefix whose update failed", {"system.reg", "user.reg"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const fs::path prefix = folder.Path() / "wine";
        for (const std::string& file : c.Files) {
            fs::create_directories((prefix / file).parent_path());
            WriteAll((prefix / file).string(), "x");
        }
        platform::WinePrefix(prefix.string(), folder / "scratch").DiscardUnfinished();
        EXPECT_EQ(fs::exists(prefix), c.Kept);
        for (const std::string& file : c.Files)
            EXPECT_EQ(fs::exists(prefix / file), c.Kept) << file;
    }
    TempFolder folder;
    platform::WinePrefix(folder / "none", folder / "scratch").DiscardUnfinished();
    EXPECT_FALSE(fs::exists(folder.Path() / "none")) << "nothing made where there was nothing";
}

}  // namespace
}  // namespace kel::test
