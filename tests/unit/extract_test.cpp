/*
 * Exercises extraction from a package that the Extraction fixture writes into a temporary folder
 * from item elements and a data area, then opens, handing back the root whose children the tests
 * extract into "out". The cases cover stored and zlib items, replacing files, nested folders,
 * failures that must leave no partial file, names that could escape the target, planted symbolic
 * links, and one report per failure matching CheckStoredData. Further tests check that no handle
 * stays open, and build items by hand on a package that was never opened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "Error.h"
#include "PackageFixture.h"
#include "TarnZLib.h"
#include "TestUtil.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::FixedAttributes;
using test::ItemElement;
using test::ReadAll;
using test::TempFolder;
using test::WriteAll;

// Everything below `folder`, as paths relative to it.
std::set<std::string> Listing(const fs::path& folder) {
    // Folders are listed with files, so an empty folder or a stray file left by a failed
    // extraction shows up when the sets are compared.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// Builds a package from item elements and a data area, opens it and extracts into "out".
class Extraction : public ::testing::Test {
  protected:
    // Open checks the package against this signature; NothingExtractsFromAReaderThatIsNotOpen
    // changes it so the same file is refused with -2.
    Extraction() { FPackage.SetSignature("EPT_Korvat"); }

    // Children come in the order the elements were joined; item positions count from 1104, where
    // the first data byte lies, as the offsets 1104 + 7 below show.
    const TTarnPackageItem& Open(const std::string& items, const std::vector<uint8_t>& data) {
        WriteAll(FFolder / "lesson.ept", test::PackageWithItems(items, data));
        EXPECT_EQ(FPackage.Open(FFolder / "lesson.ept"), 0);
        return FPackage.Root();
    }

    // No trailing separator, so tests append "/name"; the folder is not made here, and the first
    // ExtractTo has to create it.
    std::string Out() const { return FFolder / "out"; }

    TempFolder FFolder;
    TTarnPackageFile FPackage;
};

TEST_F(Extraction, StoredAndCompressedFilesComeOutWhole) {
    const auto big = test::SampleBytes(3 << 20, 21, 0.6);
    const auto compressed = test::ZlibCompress(big);
    std::vector<uint8_t> data = Bytes("stored!");
    data.insert(data.end(), compressed.begin(), compressed.end());
    // The compressed item's stored bytes run on past its zlib stream; the extra bytes are ignored.
    data.insert(data.end(), {'t', 'a', 'i', 'l'});
    // The second item's size is the stream plus the four tail bytes, at 1104 + 7 = 1111 after the
    // seven stored bytes; the "D:\\a\\" part of a name is dropped, so the files land directly in
    // out.
    const auto& root =
        Open(ItemElement("一", FixedAttributes(7, 1104, "0", "D:\\a\\stored.txt")) +
                 ItemElement("二", FixedAttributes(static_cast<int64_t>(compressed.size()) + 4,
                                                   1104 + 7, "-1", "D:\\a\\big.bin")) +
                 ItemElement("三", FixedAttributes(0, 1104, "0", "empty.txt")),
             data);
    uint64_t lastDone = 0;
    uint64_t lastTotal = 0;
    int calls = 0;
    // Progress must rise on every call; the last values are checked below.
    const ExtractProgress progress = [&](uint64_t done, uint64_t total) {
        EXPECT_GT(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++calls;
    };
    EXPECT_EQ(root.Child(0).ExtractTo(Out()), 0);
    EXPECT_EQ(root.Child(1).ExtractTo(Out(), "", progress), 0);
    EXPECT_EQ(root.Child(2).ExtractTo(Out()), 0);
    EXPECT_EQ(ReadAll(Out() + "/stored.txt"), Bytes("stored!"));
    EXPECT_TRUE(ReadAll(Out() + "/big.bin") == big);
    EXPECT_EQ(fs::file_size(Out() + "/empty.txt"), 0u);
    EXPECT_GE(calls, 1);
    // Progress counts stored bytes, so it ends at FileSize, the stream plus its tail, not at the
    // 3,145,728 inflated bytes.
    EXPECT_EQ(lastDone, compressed.size() + 4);
    EXPECT_EQ(lastTotal, compressed.size() + 4);
    EXPECT_EQ(Listing(Out()), (std::set<std::string>{"stored.txt", "big.bin", "empty.txt"}))
        << "no temporary file is left behind";
}

TEST_F(Extraction, ReplacesAnExistingFileAndTakesTheFolderWithOrWithoutSeparator) {
    const auto& root =
        Open(ItemElement("一", FixedAttributes(5, 1104, "0", "a.txt")), Bytes("fresh"));
    fs::create_directories(Out());
    // The old file is longer than the five new bytes, so an overwrite without truncation would
    // leave trailing 'o' characters.
    WriteAll(Out() + "/a.txt", std::string(100, 'o'));
    EXPECT_EQ(root.Child(0).ExtractTo(Out()), 0);
    EXPECT_EQ(ReadAll(Out() + "/a.txt"), Bytes("fresh"));
    // A trailing separator is accepted, and the missing folders deeper/still are created.
    EXPECT_EQ(root.Child(0).ExtractTo(Out() + "/deeper/still/"), 0);
    EXPECT_EQ(ReadAll(Out() + "/deeper/still/a.txt"), Bytes("fresh"));
    // A non-empty second argument replaces the item's FileName; the empty string passed elsewhere
    // keeps it.
    EXPECT_EQ(root.Child(0).ExtractTo(Out(), "renamed.txt"), 0);
    EXPECT_EQ(ReadAll(Out() + "/renamed.txt"), Bytes("fresh"));
}

TEST_F(Extraction, FoldersComeOutWithTheirChildren) {
    // FolderName is the last part of the backslash-ended FilePath, week1; positions 1104 and 1107
    // pick "SWF" and "BMP" out of the six data bytes.
    const std::string folder = ItemElement(
        "课", FixedAttributes(0, 0, "-1", "", "D:\\lessons\\week1\\", "main.swf"),
        ItemElement("主", FixedAttributes(3, 1104, "0", "D:\\lessons\\week1\\main.swf")) +
            ItemElement("内", FixedAttributes(0, 0, "-1", "", "D:\\lessons\\week1\\pics\\"),
                        ItemElement("图", FixedAttributes(3, 1107, "0", "p.bmp"))) +
            ItemElement("空", FixedAttributes(0, 0, "-1", "", "D:\\lessons\\week1\\empty\\")));
    const auto& root = Open(folder, Bytes("SWFBMP"));
    ASSERT_EQ(root.Child(0).FolderName(), "week1");
    EXPECT_EQ(root.Child(0).ExtractTo(Out()), 0);
    EXPECT_EQ(Listing(Out()), (std::set<std::string>{"week1", "week1/main.swf", "week1/pics",
                                                     "week1/pics/p.bmp", "week1/empty"}));
    EXPECT_EQ(ReadAll(Out() + "/week1/pics/p.bmp"), Bytes("BMP"));
    // A child folder extracted alone is created by its FolderName in a target that did not exist
    // yet.
    EXPECT_EQ(root.Child(0).Child(2).ExtractTo(FFolder / "alone"), 0) << "an empty folder";
    EXPECT_TRUE(fs::is_directory(FFolder / "alone/empty"));
}

TEST_F(Extraction, AChildThatFailsDoesNotStopTheOthers) {
    const std::string folder =
        ItemElement("夹", FixedAttributes(0, 0, "-1", "", "x\\"),
                    ItemElement("1", FixedAttributes(1, 1104, "0", "1.txt")) +
                        ItemElement("2", FixedAttributes(1, 1105, "0", "2.txt")) +
                        ItemElement("3", FixedAttributes(1, 1106, "0", "3.txt")));
    const auto& root = Open(folder, Bytes("123"));
    // A folder where 2.txt should go makes that one child fail; the whole reports -1, yet both
    // siblings are written and the blocking folder is untouched.
    fs::create_directories(Out() + "/x/2.txt/occupied");
    EXPECT_EQ(root.Child(0).ExtractTo(Out()), -1);
    EXPECT_EQ(ReadAll(Out() + "/x/1.txt"), Bytes("1"));
    EXPECT_EQ(ReadAll(Out() + "/x/3.txt"), Bytes("3"));
    EXPECT_TRUE(fs::is_directory(Out() + "/x/2.txt/occupied"));
}

TEST_F(Extraction, UnsafeNamesAreRefusedAndNothingIsWrittenOutside) {
    // Each name has no usable last part: "..", ".", nothing, or a trailing separator, whichever
    // kind of slash or drive letter comes before it.
    const std::string names[] = {"..", "", "a/../..", "C:\\x\\..", "D:\\dir\\", "."};
    std::string items;
    for (const auto& name : names)
        items += ItemElement("坏", FixedAttributes(3, 1104, "0", name));
    // A folder whose FilePath ends in "..\\" is refused whole, so its harmless child is never
    // written.
    items += ItemElement("坏夹", FixedAttributes(0, 0, "-1", "", "a\\..\\"),
                         ItemElement("好", FixedAttributes(3, 1104, "0", "inner.txt")));
    // Only the last part of this name is kept, so the file lands as ok.txt inside the target.
    items += ItemElement("好", FixedAttributes(3, 1104, "0", "D:\\..\\ok.txt"));
    const auto& root = Open(items, Bytes("bad"));
    const std::string out = Out() + "/inner";
    for (int i = 0; i + 1 < root.ChildCount(); ++i)
        EXPECT_EQ(root.Child(i).ExtractTo(out), -1) << root.Child(i).FileName;
    const auto& good = root.Child(root.ChildCount() - 1);
    // Names given as the second argument are checked the same way; the length 3 keeps the NUL in
    // "a\0b", which the bare literal would cut after "a".
    for (const std::string& name :
         {std::string(".."), std::string("x/.."), std::string("a\0b", 3), std::string(".")})
        EXPECT_EQ(good.ExtractTo(out, name), -1) << name;
    EXPECT_EQ(good.ExtractTo(out), 0);
    // The whole temporary folder is listed, so a write that escaped through ".." would show.
    EXPECT_EQ(Listing(FFolder.Path()),
              (std::set<std::string>{"lesson.ept", "out", "out/inner", "out/inner/ok.txt"}));
}

TEST_F(Extraction, PlantedSymbolicLinksAreNotFollowed) {
    const std::string folder =
        ItemElement("夹", FixedAttributes(0, 0, "-1", "", "sub\\"),
                    ItemElement("里", FixedAttributes(4, 1104, "0", "in.txt")));
    const auto& root =
        Open(ItemElement("文", FixedAttributes(4, 1104, "0", "a.txt")) + folder, Bytes("data"));
    fs::create_directories(Out());
    fs::create_directories(FFolder / "elsewhere");
    WriteAll(FFolder / "secret.txt", "secret");
    // A file link where a.txt goes and a folder link where sub goes, both pointing outside out.
    fs::create_symlink(FFolder / "secret.txt", Out() + "/a.txt");
    fs::create_directory_symlink(FFolder / "elsewhere", Out() + "/sub");

    EXPECT_EQ(root.Child(0).ExtractTo(Out()), 0);
    EXPECT_FALSE(fs::is_symlink(Out() + "/a.txt")) << "the link is replaced, not written through";
    EXPECT_EQ(ReadAll(Out() + "/a.txt"), Bytes("data"));
    EXPECT_EQ(ReadAll(FFolder / "secret.txt"), Bytes("secret"));

    // The folder link is not entered: extraction fails and nothing lands where it points.
    EXPECT_EQ(root.Child(1).ExtractTo(Out()), -1);
    EXPECT_TRUE(fs::is_empty(FFolder / "elsewhere"));
}

TEST_F(Extraction, DamagedOrShortDataFailsWithoutLeavingAFile) {
    auto compressed = test::ZlibCompress(test::SampleBytes(50000, 22, 0.5));
    const int64_t size = static_cast<int64_t>(compressed.size());
    compressed[compressed.size() / 2] ^= 0x55;
    // Five faults: damaged zlib data, a stream cut ten bytes short, a range a million bytes past
    // the file's end, a negative size, and a compressed item of size 0 with no stream at all.
    const auto& root =
        Open(ItemElement("坏", FixedAttributes(size, 1104, "-1", "damaged.bin")) +
                 ItemElement("短", FixedAttributes(size - 10, 1104, "-1", "short.bin")) +
                 ItemElement("超", FixedAttributes(size + 1000000, 1104, "0", "beyond.bin")) +
                 ItemElement("负", FixedAttributes(-1, 1104, "0", "negative.bin")) +
                 ItemElement("空", FixedAttributes(0, 1104, "-1", "nothing.bin")),
             compressed);
    for (int i = 0; i < root.ChildCount(); ++i)
        EXPECT_EQ(root.Child(i).ExtractTo(Out()), -1) << root.Child(i).FileName;
    // fs::is_empty throws for a missing path, so this also needs the target folder to exist
    // although every item failed.
    EXPECT_TRUE(fs::is_empty(Out()));
}

TEST_F(Extraction, EachFailureIsReportedWithTheFileAndTheCause) {
    // Level 0 writes stored blocks: the changed byte inflates to the right length, and only the
    // checksum tells.
    auto stored = test::ZlibCompress(test::SampleBytes(50000, 23, 0.5), 0);
    const auto n = static_cast<int64_t>(stored.size());
    stored[stored.size() / 2] ^= 0x01;
    // Besides the data faults: an unsafe name, a file whose place a folder takes, and a folder
    // whose place a file takes.
    const auto& root =
        Open(ItemElement("校", FixedAttributes(n, 1104, "-1", "checksum.bin")) +
                 ItemElement("短", FixedAttributes(n - 10, 1104, "-1", "short.bin")) +
                 ItemElement("超", FixedAttributes(n + 1000000, 1104, "0", "beyond.bin")) +
                 ItemElement("负", FixedAttributes(-1, 1104, "0", "negative.bin")) +
                 ItemElement("名", FixedAttributes(3, 1104, "0", "..")) +
                 ItemElement("占", FixedAttributes(3, 1104, "0", "taken.bin")) +
                 ItemElement("夹", FixedAttributes(0, 0, "-1", "", "taken\\")),
             stored);
    fs::create_directories(Out() + "/taken.bin/occupied");
    WriteAll(Out() + "/taken", "a file");
    const std::string at = "the stored data at 1104+";
    const struct {
        std::string Reported;  // the start of the one report
        std::string Checked;   // the start of CheckStoredData's text; empty: sound
    } cases[] = {
        {Out() + "/checksum.bin: " + at + std::to_string(n) + ": zlib data is damaged",
         at + std::to_string(n) + ": zlib data is damaged"},
        {Out() + "/short.bin: " + at + std::to_string(n - 10) + ": zlib data ends early",
         at + std::to_string(n - 10) + ": zlib data ends early"},
        {Out() + "/beyond.bin: " + at + std::to_string(n + 1000000) + " lies beyond the end of ",
         at + std::to_string(n + 1000000) + " lies beyond the end of "},
        {Out() + "/negative.bin: " + at + "-1 has a negative position or size",
         at + "-1 has a negative position or size"},
        {Out() + ": \"..\" is no safe name to unpack to", ""},
        {Out() + "/taken.bin: cannot finish writing: Is a directory", ""},
        {Out() + "/taken: exists and is not a folder", ""},
    };
    // Children and cases are matched by index, so both lists must keep the same order.
    ASSERT_EQ(root.ChildCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < root.ChildCount(); ++i) {
        const auto& c = cases[i];
        std::vector<std::string> reports;
        EXPECT_EQ(root.Child(i).ExtractTo(Out(), "", {},
                                          [&](const std::string& why) { reports.push_back(why); }),
                  -1);
        // Exactly one report per failing item: a fault is neither lost nor reported twice.
        ASSERT_EQ(reports.size(), 1u) << c.Reported;
        // Only the start is compared, so the text after "lies beyond the end of " is not fixed
        // here.
        EXPECT_EQ(reports[0].substr(0, c.Reported.size()), c.Reported);
        // CheckStoredData looks only at the data, so the unsafe name and the taken place give an
        // empty string.
        if (!root.Child(i).IsFolder()) {
            const std::string checked = root.Child(i).CheckStoredData();
            EXPECT_EQ(checked.substr(0, c.Checked.size()), c.Checked) << c.Reported;
            EXPECT_EQ(checked.empty(), c.Checked.empty()) << c.Reported;
        }
    }
    EXPECT_EQ(Listing(Out()), (std::set<std::string>{"taken", "taken.bin", "taken.bin/occupied"}))
        << "nothing is left of a failed file";
}

TEST_F(Extraction, SoundDataChecksOutAsItExtracts) {
    const auto big = test::SampleBytes(1 << 20, 24, 0.6);
    const auto compressed = test::ZlibCompress(big);
    std::vector<uint8_t> data = Bytes("stored!");
    data.insert(data.end(), compressed.begin(), compressed.end());
    const auto& root =
        Open(ItemElement("一", FixedAttributes(7, 1104, "0", "stored.txt")) +
                 ItemElement("二", FixedAttributes(static_cast<int64_t>(compressed.size()),
                                                   1104 + 7, "-1", "big.bin")),
             data);
    uint64_t lastDone = 0;
    // Nothing is written; lastDone ends with big.bin, checked last.
    for (int i = 0; i < root.ChildCount(); ++i)
        EXPECT_EQ(root.Child(i).CheckStoredData([&](uint64_t done, uint64_t) { lastDone = done; }),
                  "")
            << root.Child(i).FileName;
    EXPECT_EQ(lastDone, compressed.size()) << "progress goes by the stored bytes";
    EXPECT_FALSE(fs::exists(Out())) << "checking writes nothing";
}

TEST_F(Extraction, NothingExtractsFromAReaderThatIsNotOpen) {
    const auto& root =
        Open(ItemElement("文", FixedAttributes(4, 1104, "0", "a.txt")), Bytes("data"));
    // ExtractData takes position, size, compressed flag and target directly, and works while the
    // package is open.
    EXPECT_TRUE(root.Child(0).ExtractData(1104, 4, false, FFolder / "direct.txt"));
    TTarnPackageItem orphan(&FPackage);
    // A failed reopen leaves the package not open, so an item with a.txt's valid fields now
    // extracts nothing.
    FPackage.SetSignature("other");
    EXPECT_EQ(FPackage.Open(FFolder / "lesson.ept"), -2);
    orphan.FileName = "a.txt";
    orphan.FileSize = 4;
    orphan.FilePosition = 1104;
    orphan.Compress = false;
    EXPECT_EQ(orphan.ExtractTo(Out()), -1);
}

TEST_F(Extraction, NoHandleStaysOpen) {
    // b.txt covers the same four plain bytes but is marked compressed, so inflating fails; success
    // and failure alike must close their handles.
    const auto& root = Open(ItemElement("文", FixedAttributes(4, 1104, "0", "a.txt")) +
                                ItemElement("坏", FixedAttributes(4, 1104, "-1", "b.txt")),
                            Bytes("data"));
    const int before = test::OpenHandleCount();
    EXPECT_EQ(root.Child(0).ExtractTo(Out()), 0);
    EXPECT_EQ(root.Child(1).ExtractTo(Out()), -1);
    EXPECT_EQ(test::OpenHandleCount(), before);
}

TEST(PackageItem, ChildFolderNameAndAttributeLookups) {
    // Never opened: Root and AddChild suffice to build items.
    TTarnPackageFile package;
    TTarnPackageItem& root = package.Root();
    root.AddChild().FilePath = "lessons\\week1\\";
    root.AddChild().FilePath = "D:\\课件\\第一周\\";
    root.AddChild();
    // FolderName is the last part of a backslash-ended FilePath, with or without a drive, and
    // empty without one.
    EXPECT_EQ(root.Child(0).FolderName(), "week1");
    EXPECT_EQ(root.Child(1).FolderName(), "第一周");
    EXPECT_EQ(root.Child(2).FolderName(), "");
    // With three children, 3 is the first index past the end; each bad index throws an Error
    // naming it.
    for (int index : {-1, 3, 1000}) {
        try {
            root.Child(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    root.Clear();
    EXPECT_EQ(root.ChildCount(), 0);
}

}  // namespace
}  // namespace kel
