// The lesson session without any window: a bundle built by the project's writer, walked entry by
// entry, its files unpacked into the work folder, its help file, and its temporary files.

#include "LessonSession.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "BundleFixture.h"
#include "Error.h"
#include "TestUtil.h"
#include "Writer.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// A main-package lesson item whose source path lies in a Windows-style folder and whose content is
// text. The attributes become the item's extra attributes, which Style and WritingText read back.
PackageItemSpec Lesson(const std::string& name, const std::string& text,
                       std::vector<std::pair<std::string, std::string>> attributes = {}) {
    PackageItemSpec item = FileItemSpec(name, "D:\\课件\\" + name, Bytes(text), true);
    item.ExtraAttributes = std::move(attributes);
    return item;
}

// Each test gets its own TempFolder with a temp directory in it. The session's delete callback
// only records the paths it is asked to delete and reports success, so cleanup is observed through
// Deleted.
class LessonSessionTest : public ::testing::Test {
  protected:
    // Applying a bundle writes the catalogue file into this directory, and that write fails when
    // the directory is missing.
    void SetUp() override { fs::create_directory(TempDir()); }

    // Ends in a slash, so expected paths are built by plain concatenation, as in TempDir() +
    // "Korvat_ZR/a.swf".
    std::string TempDir() const { return (Folder.Path() / "temp").string() + "/"; }

    // Writes a bundle whose catalogue lists `entries` (none given: every main lesson in order).
    std::string Write(std::vector<PackageItemSpec> main, std::vector<TEntryRef> entries = {},
                      std::vector<PackageItemSpec> second = {}, std::string helpFile = {},
                      const std::string& name = "bundle.bin") {
        BundleSpec spec;
        spec.PlayerExe = WritePlayerImage(Folder, 4096);
        spec.Main = std::move(main);
        spec.Second = std::move(second);
        spec.Entries = std::move(entries);
        // Default catalogue: entry i points at main item i. The second field true selects the main
        // package and false the second one, as SystemChoosesTheMainOrTheSecondPackage shows.
        if (spec.Entries.empty())
            for (size_t i = 0; i < spec.Main.size(); ++i)
                spec.Entries.push_back({static_cast<int32_t>(i), true});
        spec.HelpFile = std::move(helpFile);
        // Folder / name yields a path, converted to the string the session is given.
        const std::string bundle = Folder / name;
        WriteBundle(spec, bundle);
        return bundle;
    }

    // Opens the bundle as the player does at its start; with `entries`, its catalogue file lists
    // them instead, such as no writer would write.
    void Open(const std::string& bundle, const std::vector<TEntryRef>& entries = {}) {
        // ApplyTrailer writes the catalogue file from the bundle. An override must therefore come
        // after it and before LoadCatalogue reads the file.
        Session.ApplyTrailer(bundle, ReadBundle(bundle));
        if (!entries.empty())
            WriteAll(Session.CatalogueFile(), WriteCatalogue(CatalogueInfo(), entries));
        Session.LoadCatalogue(Session.CatalogueFile());
        Session.OpenCatalogue();
    }

    // The file the current entry shows, after resolving it.
    std::string Resolved() {
        Session.ResolveEntry();
        const std::string& file = Session.CurrentFile();
        // rfind at position 0 is a starts-with test: the current file must lie inside the work
        // folder.
        EXPECT_EQ(file.rfind(Session.WorkFolder(), 0), 0u) << file;
        const std::vector<uint8_t> bytes = ReadAll(file);
        // Returns the file's bytes as a string, so they compare directly with the lesson text.
        return {bytes.begin(), bytes.end()};
    }

    // Declared before Session so that Folder exists when Session's initializer calls TempDir;
    // members are built in declaration order.
    TempFolder Folder;
    std::vector<std::string> Deleted;
    // Deleted also precedes Session, whose callback captures this and appends to Deleted.
    TLessonSession Session{TempDir(), [this](const std::string& path) {
                               Deleted.push_back(path);
                               return true;
                           }};
};

// After opening, the first entry is current. A move past either end returns false and leaves the
// shown file unchanged.
TEST_F(LessonSessionTest, WalksTheEntriesUnpackingEachAndStopsAtBothEnds) {
    Open(Write({Lesson("a.swf", "first"), Lesson("b.jpg", "second"), Lesson("c.htm", "third")}));
    EXPECT_EQ(Session.BundlePath(), Folder / "bundle.bin");
    EXPECT_EQ(Resolved(), "first");
    EXPECT_EQ(Session.CurrentFile(), TempDir() + "Korvat_ZR/a.swf");
    EXPECT_FALSE(Session.HasPrevious());
    EXPECT_TRUE(Session.HasNext());

    struct Step {
        bool Next;  // else previous
        bool Moves;
        const char* Shown;
        bool HasPrevious;
        bool HasNext;
    };
    // Tries to go back from the first entry, steps to the third, tries once past it, then walks
    // back and tries once before the first.
    const Step steps[] = {
        {false, false, "first", false, true}, {true, true, "second", true, true},
        {true, true, "third", true, false},   {true, false, "third", true, false},
        {false, true, "second", true, true},  {false, true, "first", false, true},
        {false, false, "first", false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.Next ? "next to " : "previous to ") + step.Shown);
        EXPECT_EQ(step.Next ? Session.MoveNext() : Session.MovePrevious(), step.Moves);
        EXPECT_EQ(Resolved(), step.Shown);
        EXPECT_EQ(Session.HasPrevious(), step.HasPrevious);
        EXPECT_EQ(Session.HasNext(), step.HasNext);
    }
}

TEST_F(LessonSessionTest, MovesToAnEntryByItsPlace) {
    // -1 means that no catalogue is open yet.
    EXPECT_EQ(Session.EntryIndex(), -1);
    Open(Write({Lesson("a.swf", "first"), Lesson("b.jpg", "second"), Lesson("c.htm", "third")}));
    EXPECT_EQ(Session.EntryCount(), 3);
    EXPECT_EQ(Session.EntryIndex(), 0);
    struct Step {
        int Index;
        bool Moves;
        int Now;
        const char* Shown;
    };
    // For three entries, 3 and -1 are out of range: MoveTo returns false and index 2 stays
    // current.
    for (const Step& step :
         {Step{2, true, 2, "third"}, Step{3, false, 2, "third"}, Step{-1, false, 2, "third"},
          Step{1, true, 1, "second"}, Step{0, true, 0, "first"}}) {
        SCOPED_TRACE(step.Index);
        EXPECT_EQ(Session.MoveTo(step.Index), step.Moves);
        EXPECT_EQ(Session.EntryIndex(), step.Now);
        EXPECT_EQ(Resolved(), step.Shown);
    }
}

TEST_F(LessonSessionTest, CatalogueFileHoldsTheBundlesCatalogue) {
    Open(Write({Lesson("a.swf", "first")}));
    const std::vector<uint8_t> written = ReadAll(Session.CatalogueFile());
    EXPECT_EQ(std::string(written.begin(), written.end()),
              ReadBundle(Session.BundlePath()).Catalogue);
    // The catalogue file sits in the temp directory, outside the work folder.
    EXPECT_EQ(Session.CatalogueFile(), TempDir() + "TeachMaterial.xml");
}

// Resolving looks for the file in the work folder first. A file already there is shown as it is,
// and only a missing one is unpacked from the bundle.
TEST_F(LessonSessionTest, AFileAlreadyInTheWorkFolderIsNotUnpackedAgain) {
    Open(Write({Lesson("a.swf", "from the bundle")}));
    fs::create_directories(Session.WorkFolder());
    WriteAll(Session.WorkFolder() + "a.swf", "already there");
    EXPECT_EQ(Resolved(), "already there");
    fs::remove(Session.WorkFolder() + "a.swf");
    EXPECT_EQ(Resolved(), "from the bundle");
}

TEST_F(LessonSessionTest, StyleAndWritingTextComeFromTheItem) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> Attributes;
        const char* Style;
        const char* Writing;
    };
    // Attribute names match regardless of case, as style and STYLE show. UserWriting wins over
    // Writing unless it is empty, and missing attributes give empty text.
    const Case cases[] = {
        {{{"style", "动画"}, {"UserWriting", "mine"}, {"Writing", "theirs"}}, "动画", "mine"},
        {{{"UserWriting", ""}, {"Writing", "theirs"}}, "", "theirs"},
        {{{"STYLE", "other"}}, "other", ""},
        {{}, "", ""},
    };
    std::vector<PackageItemSpec> lessons;
    for (size_t i = 0; i < std::size(cases); ++i)
        lessons.push_back(Lesson("l" + std::to_string(i) + ".swf", "x", cases[i].Attributes));
    Open(Write(lessons));
    // Items and entries follow the order of cases, so moving next after each case reaches the
    // matching lesson.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Writing);
        Session.ResolveEntry();
        EXPECT_EQ(Session.Style(), c.Style);
        EXPECT_EQ(Session.WritingText(), c.Writing);
        Session.MoveNext();
    }
}

TEST_F(LessonSessionTest, SystemChoosesTheMainOrTheSecondPackage) {
    // The first entry picks item 0 of the second package, and the second entry picks item 0 of the
    // main one.
    Open(Write({Lesson("main.swf", "main")}, {{0, false}, {0, true}},
               {Lesson("second.swf", "second")}));
    EXPECT_EQ(Resolved(), "second");
    Session.MoveNext();
    EXPECT_EQ(Resolved(), "main");
}

// Returns the error text, or "no error", so a resolve that succeeds still shows up in the
// comparison.
std::string ResolveError(TLessonSession& session) {
    try {
        session.ResolveEntry();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(LessonSessionTest, EntriesThatCannotBeShownAreErrorsWithTheReportsTexts) {
    PackageItemSpec unusable = Lesson("up.swf", "x");
    // A file name whose last part is .. leaves no usable name to unpack to.
    unusable.FileName = "D:\\课件\\..";
    // Entry 5 points past the two main items and entry 1 at the unusable item. This bundle's
    // second package is empty, so its entry 0 is out of bounds too.
    Open(Write({Lesson("a.swf", "a"), unusable}), {{5, true}, {1, true}, {0, false}});
    for (const char* text :
         {"List index out of bounds (5)", "The lesson 'up.swf' has a file name that cannot be used",
          "List index out of bounds (0)"}) {
        EXPECT_EQ(ResolveError(Session), text);
        // Each move happens all the same: the position is the failing entry's.
        Session.MoveNext();
    }
    // MoveNext at the last entry does not move, so that entry stays current, with a previous entry
    // and none after it.
    EXPECT_TRUE(Session.HasPrevious());
    EXPECT_FALSE(Session.HasNext());
}

TEST_F(LessonSessionTest, EntryFilesNameEveryResolvableEntryWithoutUnpacking) {
    PackageItemSpec unusable = Lesson("up.swf", "x");
    unusable.FileName = "D:\\课件\\..";
    Open(Write({Lesson("a.swf", "a"), unusable, Lesson("b.htm", "b")}),
         {{0, true}, {5, true}, {1, true}, {2, true}, {0, false}});
    // Only entries 0 and 3 resolve. The others are skipped without an error, and the names are
    // computed without creating the work folder.
    EXPECT_EQ(Session.EntryFiles(), (std::vector<std::string>{Session.WorkFolder() + "a.swf",
                                                              Session.WorkFolder() + "b.htm"}));
    EXPECT_FALSE(fs::exists(Session.WorkFolder()));
}

TEST_F(LessonSessionTest, EntryTitlesNameEveryEntryByItsItemOrSayWhyItCannotBeShown) {
    PackageItemSpec unusable = Lesson("up.swf", "x");
    unusable.FileName = "D:\\课件\\..";
    Open(Write({Lesson("甲.swf", "a"), unusable, Lesson("b.htm", "b")}),
         {{0, true}, {5, true}, {1, true}, {2, true}, {0, false}});
    // One title per catalogue entry, failing ones included. An index out of bounds has no item
    // name, while the unusable item still gives its name beside the problem text.
    const std::vector<TEntryTitle> titles = Session.EntryTitles();
    const TEntryTitle expected[] = {
        {"甲.swf", ""},
        {"", "List index out of bounds (5)"},
        {"up.swf", "The lesson 'up.swf' has a file name that cannot be used"},
        {"b.htm", ""},
        {"", "List index out of bounds (0)"},
    };
    ASSERT_EQ(titles.size(), std::size(expected));
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles[i].Name, expected[i].Name);
        EXPECT_EQ(titles[i].Problem, expected[i].Problem);
    }
    EXPECT_FALSE(fs::exists(Session.WorkFolder()));
}

TEST_F(LessonSessionTest, PackageGuidAndSizeComeFromTheMainPackage) {
    BundleSpec spec;
    spec.PlayerExe = WritePlayerImage(Folder, 4096);
    spec.Main = {Lesson("a.swf", "a")};
    spec.Second = {Lesson("b.swf", "a second package of another size")};
    spec.Entries = {{0, true}};
    // Worked example for the expected text: the first three fields are read little-endian, so
    // bytes 01 23 45 67 give 67452301, 89 ab give AB89 and cd ef give EFCD. The last eight bytes
    // are written in order.
    spec.MainHeader.Guid = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                            0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    const std::string bundle = Folder / "guid.bin";
    WriteBundle(spec, bundle);
    Open(bundle);
    EXPECT_EQ(Session.PackageGuid(), "{67452301-AB89-EFCD-FEDC-BA9876543210}");
    // The second package holds different content, so its size differs and the EXPECT_NE below can
    // tell the two apart.
    EXPECT_EQ(Session.PackageSize(), ReadBundle(bundle).Trailer.MainSize);
    EXPECT_NE(Session.PackageSize(), ReadBundle(bundle).Trailer.SecondSize);
}

TEST_F(LessonSessionTest, NoCurrentEntryBeforeTheCatalogueIsOpenedNorAfterItIsClosed) {
    // Before Open there is no entry: resolving fails with a catalogue message and neither move
    // succeeds.
    EXPECT_FALSE(Session.HasCurrentEntry());
    EXPECT_EQ(ResolveError(Session), "The catalogue lists no lesson");
    EXPECT_FALSE(Session.MoveNext());
    EXPECT_FALSE(Session.MovePrevious());
    Open(Write({Lesson("a.swf", "a"), Lesson("b.swf", "b")}));
    EXPECT_TRUE(Session.HasCurrentEntry());
    // Closing the catalogue drops the current entry and any further move.
    Session.CloseCatalogue();
    EXPECT_FALSE(Session.HasCurrentEntry());
    EXPECT_FALSE(Session.HasNext());
    EXPECT_FALSE(Session.MoveNext());
}

TEST_F(LessonSessionTest, HelpFileIsUnpackedOnceAndNoneWithoutAHelpSegment) {
    Open(Write({Lesson("a.swf", "a")}));
    // Without a help segment the name is empty and no work folder is created.
    EXPECT_EQ(Session.HelpFile(), "");
    EXPECT_FALSE(fs::exists(Session.WorkFolder()));

    WriteAll(Folder / "help.chm", "the help");
    // The same session opens a second bundle without a cleanup in between.
    Open(Write({Lesson("a.swf", "a")}, {}, {}, Folder / "help.chm", "with-help.bin"));
    const std::string help = Session.HelpFile();
    EXPECT_EQ(help, Session.WorkFolder() + "应用指南.chm");
    EXPECT_EQ(ReadAll(help), Bytes("the help"));
    // A second call returns the same path without unpacking again, so the changed content stays.
    WriteAll(help, "changed since");
    EXPECT_EQ(Session.HelpFile(), help);
    EXPECT_EQ(ReadAll(help), Bytes("changed since"));
}

TEST_F(LessonSessionTest, ANewBundleReplacesBothPackages) {
    // Resolves from the second package, then cleans up before opening a bundle that has no second
    // package.
    Open(Write({Lesson("one.swf", "one")}, {{0, false}}, {Lesson("two.swf", "two")}));
    EXPECT_EQ(Resolved(), "two");
    Session.CleanUp();
    Open(Write({Lesson("three.swf", "three")}, {}, {}, {}, "other.bin"), {{0, false}});
    // Entry 0 of the second package now fails, so the first bundle's second package was not kept.
    EXPECT_EQ(ResolveError(Session), "List index out of bounds (0)");
}

TEST_F(LessonSessionTest, CleanUpDeletesTheTemporaryFilesAndClosesTheCatalogue) {
    // With no bundle open, clearing the work folder only asks the callback to delete the work
    // folder path.
    Session.ClearWorkFolder();
    EXPECT_EQ(Deleted, std::vector<std::string>{TempDir() + "Korvat_ZR/"});
    Open(Write({Lesson("a.swf", "a")}));
    Deleted.clear();
    Session.CleanUp();
    EXPECT_FALSE(fs::exists(Session.CatalogueFile()));
    // After CleanUp the catalogue file is gone, and the callback got the .ept pattern and then the
    // work folder, in that order.
    EXPECT_EQ(Deleted, (std::vector<std::string>{TempDir() + "*.ept", TempDir() + "Korvat_ZR/"}));
    EXPECT_FALSE(Session.HasCurrentEntry());
}

TEST_F(LessonSessionTest, ACatalogueFileThatCannotBeWrittenIsAnError) {
    const std::string bundle = Write({Lesson("a.swf", "a")});
    // Its temp directory does not exist, so writing the catalogue file during ApplyTrailer throws
    // Error.
    TLessonSession elsewhere((Folder.Path() / "missing").string() + "/", {});
    EXPECT_THROW(elsewhere.ApplyTrailer(bundle, ReadBundle(bundle)), Error);
}

}  // namespace
}  // namespace kel::test
