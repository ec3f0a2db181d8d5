/*
 * Checks that a help segment stored in a bundle is inflated into the help file only when whole,
 * and that CheckHelpSegment reports the same error text without writing. Each case writes a fresh
 * bundle next to an existing help file, points a TBundleTrailer at the segment, then compares the
 * result, the error and the folder listing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Error.h"
#include "HelpSegment.h"
#include "TestUtil.h"
#include "Trailer.h"

namespace kel {
namespace {

using test::Bytes;
using test::ReadAll;
using test::TempFolder;
using test::WriteAll;

// Only the top level is listed, enough to catch a temporary file left next to the target.
std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// CheckHelpSegment gives the verdict ExtractHelpFile would, without writing anything.
TEST(ExtractHelpFile, InflatesTheSegmentOrLeavesTheTargetAsItWas) {
    const std::vector<uint8_t> help = test::SampleBytes(3 << 20, 41);
    const std::vector<uint8_t> stream = test::ZlibCompress(help);
    const auto size = static_cast<uint32_t>(stream.size());
    struct Case {
        const char* name;
        uint32_t helpOffset;
        uint32_t helpSize;
        std::string error;  // empty: the help file comes out whole
        bool lastByteChanged = false;
    };
    // The segment sits at 100 + 20: MainOffset 100, 20 bytes of package before it.
    const Case cases[] = {
        {"whole segment", 20, size, ""},
        {"segment cut short", 20, 16, "b.bin: help segment at 120+16: "},
        {"not zlib data", 0, 16, "b.bin: help segment at 100+16: "},
        {"beyond the end", 20, size + 1,
         "b.bin: help segment at 120+" + std::to_string(size + 1) +
             " lies beyond the end of the file"},
        {"checksum changed", 20, size,
         "b.bin: help segment at 120+" + std::to_string(size) + ": zlib data is damaged", true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The 120 'x' bytes before the stream are no zlib data, so the case with HelpOffset 0
        // reads 16 of them from 100 and fails.
        std::vector<uint8_t> bundle(120 + stream.size(), 'x');
        std::copy(stream.begin(), stream.end(), bundle.begin() + 120);
        // The last byte of a zlib stream belongs to its Adler-32 checksum, so flipping its low bit
        // lets the data inflate fully and only the checksum fails.
        if (c.lastByteChanged)
            bundle.back() ^= 0x01;
        WriteAll(folder / "b.bin", bundle);
        WriteAll(folder / kHelpFileName, "old help");
        TBundleTrailer trailer;
        trailer.MainOffset = 100;
        trailer.HelpOffset = c.helpOffset;
        trailer.HelpSize = c.helpSize;
        // Stays empty when checking passes, so it can be compared with what extraction throws.
        std::string checked;
        try {
            CheckHelpSegment(folder / "b.bin", trailer);
        } catch (const Error& e) {
            checked = e.what();
        }
        try {
            ExtractHelpFile(folder / "b.bin", trailer, folder / kHelpFileName);
            EXPECT_EQ(c.error, "") << c.name << ": extracted";
            EXPECT_EQ(checked, "") << c.name;
            EXPECT_TRUE(ReadAll(folder / kHelpFileName) == help) << c.name;
        } catch (const Error& e) {
            EXPECT_NE(c.error, "") << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                << c.name << ": " << e.what();
            EXPECT_EQ(ReadAll(folder / kHelpFileName), Bytes("old help")) << c.name;
            // Checking and extracting must fail with the very same text.
            EXPECT_EQ(checked, e.what()) << c.name;
        }
        EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"b.bin", kHelpFileName}))
            << c.name << ": no temporary file is left behind";
    }
}

}  // namespace
}  // namespace kel
