// The player window driven through its keyboard hook and toolbar actions, with test-double
// controls and bundles built by the project's writer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "BundleFixture.h"
#include "Fonts.h"
#include "GeneralErrorReport.h"
#include "Panels.h"
#include "PictureLessons.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"
#include "UnitWriting.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// A lesson whose bytes are just the text, with no attributes. Its extension alone decides how the
// player shows it.
LessonFile Plain(const std::string& name, const std::string& text = "lesson") {
    return {name, {text.begin(), text.end()}, {}};
}

// Reads the whole file, or returns "" when it cannot be opened, because the iterators then start
// at the end.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PlayerWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Error reports are collected as text so that tests can compare them, instead of showing a
        // box. TearDown sets an empty reporter so that no later code writes into a fixture that no
        // longer exists.
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        fs::create_directory(Folder.Path() / "temp");
    }
    void TearDown() override { SetErrorReporter({}); }

    // Ends in "/" because the player appends file names directly to it.
    std::string TempDir() const { return (Folder.Path() / "temp").string() + "/"; }

    std::unique_ptr<TfrmZRPlay> OpenBundle(const std::string& bundle) {
        auto window = std::make_unique<TfrmZRPlay>(TPlayerSetup{bundle, TempDir(), TestControls()});
        window->show();
        return window;
    }

    std::unique_ptr<TfrmZRPlay> Open(const std::vector<LessonFile>& lessons,
                                     const std::vector<TEntryRef>& entries = {},
                                     const std::vector<LessonFile>& second = {}) {
        // second holds the lessons of the second package, which entries with System false refer
        // to.
        return OpenBundle(BuildBundle(Folder.Path().string(), lessons, entries, second));
    }

    // A bundle whose catalogue lists exactly these entries, over the given lessons.
    std::unique_ptr<TfrmZRPlay> OpenWithCatalogue(const std::vector<LessonFile>& lessons,
                                                  const std::vector<std::string>& entries) {
        const std::string bundle = BuildBundle(Folder.Path().string(), lessons);
        // Overwrites the catalogue that BuildBundle wrote, so that a test can list malformed or
        // out-of-range entries.
        ReplaceCatalogue(bundle, CatalogueXml(entries));
        return OpenBundle(bundle);
    }

    static void Press(TfrmZRPlay& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The key goes to the window's QWindow as a real key event, so it passes through the
        // player's keyboard hook.
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    static QColor Shown(const TfrmZRPlay& window) {
        // Also asserts that the picture panel is in front. With no picture it returns an invalid
        // QColor, which equals no colour used here. Pixel (0, 0) is enough because each test
        // picture has a single colour.
        EXPECT_EQ(window.FrontContainer(), window.PicturePanel());
        const QImage& picture = window.Image().Picture();
        return picture.isNull() ? QColor() : picture.pixelColor(0, 0);
    }

    // How many entries have been shown: each showing first unloads the Flash movie.
    static int Showings(const TfrmZRPlay& window) {
        // Counts the "Movie 0" calls in the test Flash's log.
        return static_cast<int>(
            dynamic_cast<const TTestFlash&>(window.Flash()).Calls.count("Movie 0"));
    }

    TempFolder Folder;
    std::vector<std::string> Reports;
};

TEST_F(PlayerWindow, KeysStepThroughTheEntriesAndStopAtBothEnds) {
    auto window = Open({Picture("red.bmp", Qt::red), Picture("green.bmp", Qt::green),
                        Picture("blue.bmp", Qt::blue), Picture("white.bmp", Qt::white)});
    // On the first entry, the backward actions are disabled and the forward ones enabled.
    TToolbarActions& toolbar = window->Toolbar();
    EXPECT_EQ(Shown(*window), QColor(Qt::red));
    EXPECT_FALSE(toolbar.atPrevious->isEnabled());
    EXPECT_FALSE(toolbar.atFirst->isEnabled());
    EXPECT_TRUE(toolbar.atNext->isEnabled());
    EXPECT_TRUE(toolbar.atLast->isEnabled());

    constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    struct Step {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QColor Shown;
        bool Previous;
        bool Next;
        bool Moves;
    };
    // Each row is: key, modifiers, colour expected, whether previous/first are enabled, whether
    // next/last are enabled, and whether the key moves. For example, row 3, Space on red, moves to
    // green and enables every action.
    const Step steps[] = {
        {Qt::Key_PageUp, {}, Qt::red, false, true, false},
        {Qt::Key_Home, kCtrl, Qt::red, false, true, false},
        {Qt::Key_Space, {}, Qt::green, true, true, true},
        {Qt::Key_PageDown, {}, Qt::blue, true, true, true},
        {Qt::Key_Home, kCtrl, Qt::red, false, true, true},
        {Qt::Key_End, kCtrl, Qt::white, true, false, true},
        {Qt::Key_Space, {}, Qt::white, true, false, false},
        {Qt::Key_PageDown, {}, Qt::white, true, false, false},
        {Qt::Key_End, kCtrl, Qt::white, true, false, false},
        {Qt::Key_PageUp, {}, Qt::blue, true, true, true},
        {Qt::Key_End, kCtrl, Qt::white, true, false, true},
        {Qt::Key_Home, kCtrl, Qt::red, false, true, true},
        {Qt::Key_PageUp, {}, Qt::red, false, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QTest::toString(step.Key) + std::string(step.Modifiers ? " with Ctrl" : ""));
        const int before = Showings(*window);
        // A mark on the screen, which a move clears.
        window->Overlay().MarkMouseDown({20, 20});
        // Draws a stroke from (20, 20) to (30, 20), so pixel (25, 20) lies on it.
        window->Overlay().MarkMouseMove({30, 20});
        window->Overlay().MarkMouseUp({30, 20});
        Press(*window, step.Key, step.Modifiers);
        // A move clears the marks. The pixel therefore stays marked only when the key does not
        // move, such as Space on the last entry.
        EXPECT_EQ(window->Overlay().Marks().pixel(25, 20) != kNoMark, !step.Moves);
        EXPECT_EQ(Shown(*window), step.Shown);
        EXPECT_EQ(toolbar.atPrevious->isEnabled(), step.Previous);
        EXPECT_EQ(toolbar.atFirst->isEnabled(), step.Previous);
        EXPECT_EQ(toolbar.atNext->isEnabled(), step.Next);
        EXPECT_EQ(toolbar.atLast->isEnabled(), step.Next);
        // Each move shows exactly one entry, and a key pressed at either end shows none.
        EXPECT_EQ(Showings(*window), before + (step.Moves ? 1 : 0));
    }
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PlayerWindow, OneEntryDisablesBothWaysAndKeysDoNothing) {
    auto window = Open({Picture("only.bmp", Qt::yellow)});
    EXPECT_FALSE(window->Toolbar().atPrevious->isEnabled());
    EXPECT_FALSE(window->Toolbar().atNext->isEnabled());
    const int showings = Showings(*window);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_PageUp})
        Press(*window, key);
    EXPECT_EQ(Showings(*window), showings);
    EXPECT_EQ(Shown(*window), QColor(Qt::yellow));
}

TEST_F(PlayerWindow, KeysStillReachTheFocusedWidget) {
    auto window = Open({Picture("red.bmp", Qt::red), Picture("green.bmp", Qt::green)});
    QLineEdit edit;
    edit.show();
    // Makes the line edit the active window with focus, so that keys are delivered to it and not
    // to the player.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    // The hook sees the Space and advances the player to green, yet the edit still receives the
    // character, so the hook does not swallow the key.
    QTest::keyClick(edit.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(edit.text(), " ");
    EXPECT_EQ(Shown(*window), QColor(Qt::green));
}

TEST_F(PlayerWindow, ToolShortcutsNeedCtrl) {
    auto window = Open({Picture("red.bmp", Qt::red)});
    TToolbarActions& toolbar = window->Toolbar();
    struct Shortcut {
        Qt::Key Key;
        // Pointers to members let one table name the action to toggle and the action to run first.
        TAction* const TToolbarActions::*Action;
        TAction* const TToolbarActions::*
            Before;  // run first, so the shortcut has something to change
    };
    const Shortcut shortcuts[] = {
        {Qt::Key_C, &TToolbarActions::atCircle, &TToolbarActions::atControl},
        {Qt::Key_R, &TToolbarActions::atRubber, &TToolbarActions::atControl},
        {Qt::Key_X, &TToolbarActions::atPencil, &TToolbarActions::atControl},
        {Qt::Key_Z, &TToolbarActions::atControl, &TToolbarActions::atPencil},
        {Qt::Key_V, &TToolbarActions::atVisible, &TToolbarActions::atControl},
    };
    for (const Shortcut& shortcut : shortcuts) {
        SCOPED_TRACE(QTest::toString(shortcut.Key));
        (toolbar.*shortcut.Before)->Execute();
        TAction& action = *(toolbar.*shortcut.Action);
        const bool checked = action.isChecked();
        Press(*window, shortcut.Key);
        // Neither the bare key nor Shift+Alt counts as the shortcut.
        Press(*window, shortcut.Key, Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(action.isChecked(), checked);
        Press(*window, shortcut.Key, Qt::ControlModifier);
        // Only with Ctrl does the action's checked state flip.
        EXPECT_NE(action.isChecked(), checked);
    }
}

TEST_F(PlayerWindow, WritingBoardFollowsTheLessonStyle) {
    // Only the first picture carries the style attribute, and on it the writing action stays
    // disabled.
    auto window = Open({Picture("movie.bmp", Qt::red, {{"style", "动画"}}),
                        Picture("notes.bmp", Qt::green), Picture("other.bmp", Qt::blue)});
    TAction& writing = *window->Toolbar().atWriting;
    EXPECT_FALSE(writing.isEnabled());
    Press(*window, Qt::Key_W, Qt::ControlModifier);
    // Even Ctrl+W does not open the board while the action is disabled.
    EXPECT_FALSE(window->WritingBoard().BoardOpen());

    Press(*window, Qt::Key_Space);
    EXPECT_TRUE(writing.isEnabled());
    Press(*window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(window->WritingBoard().BoardOpen());
    EXPECT_TRUE(writing.isChecked());
    // The action's icon index follows the board: 14 while it is open, 2 once it has closed.
    EXPECT_EQ(writing.ImageIndex, 14);

    Press(*window, Qt::Key_Space);
    // Moving to the next entry closes the board and unchecks the action, but leaves it enabled.
    EXPECT_FALSE(window->WritingBoard().BoardOpen());
    EXPECT_FALSE(writing.isChecked());
    EXPECT_EQ(writing.ImageIndex, 2);
    EXPECT_TRUE(writing.isEnabled());
}

TEST_F(PlayerWindow, WritingTextComesFromUserWritingElseWriting) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> Attributes;
        std::string Text;
    };
    // A non-empty UserWriting wins. An empty one falls back to Writing. A lower-case "writing"
    // name is still found. With neither attribute the text is empty.
    const std::vector<Case> cases = {
        {{{"UserWriting", "学生的笔记"}, {"Writing", "教师板书"}}, "学生的笔记"},
        {{{"UserWriting", ""}, {"Writing", "教师板书"}}, "教师板书"},
        {{{"writing", "小写的名字"}}, "小写的名字"},
        {{}, ""},
    };
    std::vector<LessonFile> lessons;
    for (size_t i = 0; i < cases.size(); ++i)
        lessons.push_back(Picture("p" + std::to_string(i) + ".bmp", Qt::red, cases[i].Attributes));
    auto window = Open(lessons);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window->WritingBoard().WritingText(), cases[i].Text);
        Press(*window, Qt::Key_Space);
    }
}

TEST_F(PlayerWindow, PictureIsUnpackedEachTimeOtherFilesOnce) {
    auto window = Open({Picture("red.bmp", Qt::red), Plain("page.htm", "<p>first</p>")});
    const std::string picture = window->WorkFolder() + "red.bmp";
    const std::string page = window->WorkFolder() + "page.htm";
    EXPECT_EQ(window->CurrentFile(), picture);
    // The picture's path is the current file, yet nothing is left at that path in the work folder.
    EXPECT_FALSE(fs::exists(picture));

    Press(*window, Qt::Key_Space);
    ASSERT_EQ(ReadText(page), "<p>first</p>");
    // Changes the unpacked page, so a later visit shows whether the page was unpacked again or
    // kept.
    std::ofstream(page) << "changed in the work folder";

    Press(*window, Qt::Key_PageUp);
    EXPECT_EQ(Shown(*window), QColor(Qt::red));
    EXPECT_FALSE(fs::exists(picture));

    Press(*window, Qt::Key_Space);
    // The changed text is still there, so the page was not written a second time.
    EXPECT_EQ(ReadText(page), "changed in the work folder");
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PlayerWindow, ExtensionChoosesThePresenter) {
    enum class Front { Flash, Picture, Video, Browser };
    struct Case {
        std::string Name;
        std::vector<uint8_t> Data;
        Front Expected;
    };
    const std::vector<uint8_t> text{'x', 'y', 'z'};
    // Picture extensions match regardless of case, but ".jpeg" is not one of them and falls to
    // Flash. A name with no extension also falls to Flash. ".doc" goes to the browser. "lesson."
    // loads as a movie, like ".swf".
    const std::vector<Case> cases = {
        {"lesson.jpg", PictureBytes(Qt::blue, "JPG"), Front::Picture},
        {"LESSON.JPG", PictureBytes(Qt::blue, "JPG"), Front::Picture},
        {"Lesson.Bmp", PictureBytes(Qt::blue), Front::Picture},
        {"lesson.jpeg", PictureBytes(Qt::blue, "JPG"), Front::Flash},
        {"notes", text, Front::Flash},
        {"lesson.htm", text, Front::Browser},
        {"report.doc", text, Front::Browser},
        {"clip.wmv", text, Front::Video},
        {"lesson.", text, Front::Flash},
        {"movie.swf", text, Front::Flash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open({{c.Name, c.Data, {}}});
        // Every presenter is given the unpacked file's path: work folder plus entry name.
        const QString file = QString::fromStdString(window->WorkFolder() + c.Name);
        ASSERT_TRUE(Reports.empty()) << Reports.front();
        switch (c.Expected) {
            case Front::Picture:
                EXPECT_EQ(window->FrontContainer(), window->PicturePanel());
                EXPECT_FALSE(window->Image().Picture().isNull());
                EXPECT_TRUE(window->Image().isVisibleTo(window->PicturePanel()));
                break;
            case Front::Browser:
                EXPECT_EQ(window->FrontContainer(), &window->WebBrowser());
                EXPECT_EQ(dynamic_cast<TInertBrowser&>(window->WebBrowser()).Location(), file);
                EXPECT_TRUE(window->WebBrowser().Visible());
                break;
            case Front::Video:
                EXPECT_EQ(window->FrontContainer(), window->VideoPanel());
                EXPECT_EQ(window->MediaPlayer().URL(), file);
                EXPECT_TRUE(window->MediaPlayer().isVisibleTo(window->VideoPanel()));
                // The video control is sized to the whole primary screen, not to the panel.
                EXPECT_EQ(window->MediaPlayer().geometry().size(),
                          QGuiApplication::primaryScreen()->geometry().size());
                break;
            case Front::Flash:
                // pnlFlash is in front from the start; only a movie is loaded into it.
                EXPECT_EQ(window->FrontContainer(), window->FlashPanel());
                // "0" is the unloaded movie, so only names ending in ".swf" or "." load their
                // file.
                const bool movie = c.Name.ends_with(".swf") || c.Name.ends_with(".");
                EXPECT_EQ(window->Flash().Movie(), movie ? file : "0");
                EXPECT_EQ(window->Flash().isVisibleTo(window->FlashPanel()), movie);
                break;
        }
    }
}

// Once the first lesson is drawn, the controls that later lessons need are warmed, each once;
// an entry that cannot be resolved is left to its showing.
TEST_F(PlayerWindow, ControlsTheCatalogueNeedsAreWarmedAfterTheFirstLesson) {
    // The Flash and Browser fields give how many warm-ups each control should get for that
    // catalogue.
    const struct {
        std::vector<std::string> Names;
        int Flash, Browser;
    } cases[] = {
        {{"a.bmp", "b.jpg"}, 0, 0},     {{"a.bmp", "clip.avi", "run.exe"}, 0, 0},
        {{"a.bmp", "movie.swf"}, 1, 0}, {{"a.bmp", "clip.flv"}, 1, 0},
        {{"a.bmp", "page.htm"}, 0, 1},  {{"a.bmp", "notes.doc", "b.jpg", "movie.swf"}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names.back());
        std::vector<LessonFile> lessons;
        std::vector<std::string> entries;
        for (const std::string& name : c.Names) {
            // Each entry points at a lesson by its position in the list.
            entries.push_back(Format(R"(ID="%zu" System="-1")", lessons.size()));
            lessons.push_back(name.ends_with(".bmp") ? Picture(name, Qt::red) : Plain(name));
        }
        // Entry 99 is past the last lesson and goes second. It cannot be resolved and must not
        // stop the warm-up of the entries after it.
        entries.insert(entries.begin() + 1, R"(ID="99" System="-1")");
        auto window = OpenWithCatalogue(lessons, entries);
        auto& flash = dynamic_cast<TTestFlash&>(window->Flash());
        auto& browser = dynamic_cast<TTestBrowser&>(window->WebBrowser());
        // Waits until the warm-ups add up to the expected total. There is nothing to wait for when
        // none are expected.
        if (c.Flash + c.Browser > 0)
            QTRY_COMPARE(flash.WarmUps + browser.WarmUps, c.Flash + c.Browser);
        QTest::qWait(600);  // past the warm-up, which must not come again or for more controls
        EXPECT_EQ(flash.WarmUps, c.Flash);
        EXPECT_EQ(browser.WarmUps, c.Browser);
        // Warming up does not change what is in front: the first picture stays shown.
        EXPECT_EQ(Shown(*window), QColor(Qt::red));
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(PlayerWindow, PictureThatCannotBeLoadedIsReportedAndReleasesTheWindow) {
    const struct {
        LessonFile Lesson;
        std::string Report;
    } cases[] = {
        {{"photo.jp", PictureBytes(Qt::blue, "JPG"), {}}, "Unknown picture file extension (.jp)"},
        {{"photo.bmp", PictureBytes(Qt::blue, "JPG"), {}}, "Cannot load the picture "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lesson.Name);
        Reports.clear();
        auto window = Open({Picture("red.bmp", Qt::red), c.Lesson});
        Press(*window, Qt::Key_Space);
        ASSERT_EQ(Reports.size(), 1u);
        // Only the start of each report is fixed.
        EXPECT_TRUE(Reports[0].starts_with(c.Report)) << Reports[0];
        // After the failure, no override cursor remains and window updates are on again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(window->updatesEnabled());
        // The step still happened: the window is now on the second entry.
        EXPECT_TRUE(window->Toolbar().atPrevious->isEnabled());
    }
}

TEST_F(PlayerWindow, StoppingLeavesAPausedVideoAlone) {
    const struct {
        int State;
        bool PlayStateFails;
        int Stops;
        bool Hidden;
    } cases[] = {
        {3, false, 1, true},  // playing: stopped and closed
        {9, false, 1, true},  // still opening, so about to play: the same
        {6, false, 1, true},  // buffering: the same
        {2, false, 0, true},  // paused: only hidden
        {8, false, 0, true},  // ended: only hidden
        {0, true, 0, false},  // no state to read: the stop ends before hiding it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        // The video is shown first. Space leaves it for the picture, and this runs the stop being
        // tested.
        auto window = Open({Plain("clip.avi"), Picture("red.bmp", Qt::red)});
        auto& player = dynamic_cast<TTestMediaPlayer&>(window->MediaPlayer());
        player.State = c.State;
        player.PlayStateFails = c.PlayStateFails;
        Press(*window, Qt::Key_Space);
        EXPECT_EQ(player.Stops, c.Stops);
        // Every stop comes with a close, and a video that is not stopped is not closed either.
        EXPECT_EQ(player.Closes, c.Stops);
        EXPECT_EQ(player.isVisibleTo(window->VideoPanel()), !c.Hidden);
        EXPECT_EQ(Shown(*window), QColor(Qt::red));
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(PlayerWindow, BadEntriesAreReportedAndThePreviousLessonStays) {
    const struct {
        std::string Entry;
        std::string Report;
    } cases[] = {
        {R"(ID="abc" System="-1")", "'abc' is not a valid integer value."},
        {R"(ID="5" System="-1")", "List index out of bounds (5)"},
        {R"(ID="-1" System="True")", "List index out of bounds (-1)"},
        {R"(System="-1")", "Could not convert variant of type (Null) into type (String)"},
        {R"(ID="0")", "Could not convert variant of type (Null) into type (String)"},
        {R"(ID="0" System="maybe")", "'maybe' is not a valid boolean value."},
        {R"(ID="0" System="0")", "List index out of bounds (0)"},  // no second package
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        Reports.clear();
        auto window =
            OpenWithCatalogue({Picture("red.bmp", Qt::red)}, {R"(ID="0" System="-1")", c.Entry});
        Press(*window, Qt::Key_Space);
        // One report only. The red picture stays shown, and Next is disabled because the bad entry
        // is the last one.
        EXPECT_EQ(Reports, std::vector<std::string>{c.Report});
        EXPECT_EQ(Shown(*window), QColor(Qt::red));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(window->Toolbar().atPrevious->isEnabled());
        EXPECT_FALSE(window->Toolbar().atNext->isEnabled());
    }
}

TEST_F(PlayerWindow, BrokenFirstEntryIsReportedAndTheKeysStillWork) {
    // ID 7 is beyond the single lesson, so the first showing fails.
    auto window = OpenWithCatalogue({Picture("red.bmp", Qt::red)},
                                    {R"(ID="7" System="-1")", R"(ID="0" System="true")"});
    EXPECT_EQ(Reports, std::vector<std::string>{"List index out of bounds (7)"});
    // The player keeps running after the failed first entry.
    EXPECT_FALSE(window->TerminateRequested());
    Press(*window, Qt::Key_Space);
    // The second entry, with System "true", resolves to lesson 0 of the main package.
    EXPECT_EQ(Shown(*window), QColor(Qt::red));
}

TEST_F(PlayerWindow, SystemChoosesTheMainOrTheSecondPackage) {
    // Both entries use ID 0. The one marked true shows red from the main package, and the one
    // marked false shows blue from the second package.
    auto window = Open({Picture("main.bmp", Qt::red)}, {{0, true}, {0, false}},
                       {Picture("second.bmp", Qt::blue)});
    EXPECT_EQ(Shown(*window), QColor(Qt::red));
    Press(*window, Qt::Key_Space);
    EXPECT_EQ(Shown(*window), QColor(Qt::blue));
}

TEST_F(PlayerWindow, CatalogueThatDoesNotParseIsReported) {
    const std::string bundle = BuildBundle(Folder.Path().string(), {Picture("red.bmp", Qt::red)});
    // XML that is cut off in the middle of an element.
    ReplaceCatalogue(bundle, "<Korvat教育存盘文件><素材 ID=\"0\"");
    auto window = OpenBundle(bundle);
    ASSERT_EQ(Reports.size(), 1u);
    // The report names the catalogue file that failed to parse.
    EXPECT_NE(Reports[0].find("TeachMaterial.xml"), std::string::npos) << Reports[0];
    EXPECT_FALSE(window->TerminateRequested());
    Press(*window, Qt::Key_Space);
    // With no entries, Space produces no further report.
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(PlayerWindow, UnreadableTrailerEndsThePlayerWithoutACatalogue) {
    const std::string notABundle = Folder / "short.bin";
    std::ofstream(notABundle) << "too short for a trailer";
    // The file is too short to hold a bundle trailer.
    auto window = OpenBundle(notABundle);
    // The player asks to end, writes no catalogue, and reports nothing.
    EXPECT_TRUE(window->TerminateRequested());
    EXPECT_FALSE(fs::exists(window->CatalogueFile()));
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PlayerWindow, StartEmptiesTheWorkFolderAndCloseCleansUp) {
    const fs::path temp = TempDir();
    const fs::path work = temp / "Korvat_ZR";
    fs::create_directories(work / "old");
    std::ofstream(work / "old" / "stale.txt") << "from an earlier run";
    std::ofstream(temp / "a.ept") << "package";
    std::ofstream(temp / "b.ept") << "package";
    std::ofstream(temp / "keep.txt") << "not ours";
    const fs::path outside = Folder.Path() / "outside";
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "inner" / "precious.txt") << "must survive";
    // A link named like a package that points outside the temp folder. Cleanup must remove the
    // link but not the file it points to.
    fs::create_symlink(outside / "inner" / "precious.txt", temp / "link.ept");

    auto window = Open({Plain("page.htm"), Picture("red.bmp", Qt::red)});
    // Starting empties the work folder, including what an earlier run left.
    EXPECT_FALSE(fs::exists(work / "old"));
    EXPECT_TRUE(fs::exists(window->CatalogueFile()));
    // Package files survive the start and are removed only when the player closes.
    EXPECT_TRUE(fs::exists(temp / "a.ept"));
    // Created after the start, so only the cleanup at exit meets this link to a folder outside.
    fs::create_directory_symlink(outside, work / "linked");

    window->Toolbar().atExit->Execute();

    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(fs::exists(window->CatalogueFile()));
    EXPECT_FALSE(fs::exists(work));
    for (const char* name : {"a.ept", "b.ept", "link.ept"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp / name))) << name;
    EXPECT_TRUE(fs::exists(temp / "keep.txt"));
    // Neither link led cleanup into the outside folder.
    EXPECT_EQ(ReadText((outside / "inner" / "precious.txt").string()), "must survive");
    EXPECT_TRUE(Reports.empty());
}

// A later start's bundle replaces the one playing: the first is closed as at the end, the other
// opened as at the start. Its own file again, or a file that is no bundle, changes nothing.
TEST_F(PlayerWindow, AnotherBundleReplacesThePlayingOneWithItsCleanUp) {
    const fs::path temp = TempDir();
    const fs::path work = temp / "Korvat_ZR";
    const fs::path root = Folder.Path();
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    // A carries a second package; B has none, so its entry naming one must not reach A's.
    const std::string a =
        BuildBundle((root / "a").string(), {Picture("red.bmp", Qt::red), Plain("page.htm")},
                    {{0, true}, {1, true}, {0, false}}, {Picture("second.bmp", Qt::green)});
    const std::string b = BuildBundle((root / "b").string(), {Picture("blue.bmp", Qt::blue)});
    // B's second entry names the second package, which B does not have.
    ReplaceCatalogue(b, CatalogueXml({R"(ID="0" System="-1")", R"(ID="0" System="0")"}));
    const std::string notABundle = Folder / "short.bin";
    std::ofstream(notABundle) << "too short for a trailer";

    auto window = OpenBundle(a);
    Press(*window, Qt::Key_Space);
    ASSERT_TRUE(fs::exists(work / "page.htm"));
    // A package file written during A's run, which replacing A must remove just as exiting would.
    std::ofstream(temp / "a.ept") << "package";
    const std::string catalogueA = ReadText(window->CatalogueFile());
    const int showings = Showings(*window);

    // The playing bundle named directly, and again through "a/../a", counts as the same file.
    // Nothing is shown again and the work folder is kept.
    for (const std::string& same : {a, (root / "a" / ".." / "a" / "bundle.bin").string()}) {
        window->ChangeBundle(same);
        EXPECT_EQ(Showings(*window), showings) << same;
        EXPECT_TRUE(fs::exists(work / "page.htm")) << same;
    }
    // A file that is no bundle, and a missing file, throw Error and leave A playing unchanged.
    EXPECT_THROW(window->ChangeBundle(notABundle), Error);
    EXPECT_THROW(window->ChangeBundle((root / "missing.exe").string()), Error);
    EXPECT_EQ(Showings(*window), showings);
    EXPECT_TRUE(fs::exists(work / "page.htm"));
    EXPECT_EQ(window->BundlePath(), a);

    window->ChangeBundle(b);
    EXPECT_EQ(window->BundlePath(), b);
    EXPECT_EQ(Shown(*window), QColor(Qt::blue));
    EXPECT_FALSE(fs::exists(work / "page.htm"));
    EXPECT_FALSE(fs::exists(temp / "a.ept"));
    // The catalogue file now holds B's catalogue.
    EXPECT_NE(ReadText(window->CatalogueFile()), catalogueA);
    EXPECT_FALSE(window->Toolbar().atPrevious->isEnabled());
    EXPECT_TRUE(window->Toolbar().atNext->isEnabled());
    EXPECT_TRUE(Reports.empty());
    // B's entry in the second package it lacks is found nowhere, not in A's.
    Press(*window, Qt::Key_Space);
    ASSERT_EQ(Reports.size(), 1u);
    // The second-package entry is not resolved from A's second package; it fails as B's own.
    EXPECT_EQ(Reports[0], "List index out of bounds (0)");

    window->Toolbar().atExit->Execute();
    EXPECT_FALSE(fs::exists(window->CatalogueFile()));
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(PlayerWindow, LessonMoviesAreAdjustedStepByStep) {
    // The test Flash fails calls aimed at the targets listed in Failing. Calls lists every call
    // made.
    const struct {
        QStringList Failing;
        QStringList Calls;
    } cases[] = {
        {{},
         {"TSetProperty btt/quit 7 0", "TSetProperty btt/sf 7 0", "TSetProperty btt/bz 0 289.75",
          "TSetProperty btt/bz 1 -218.4"}},
        {{"btt/quit", "btt/sf"},
         {"TSetProperty btt/quit 7 0", "TSetProperty btt/sf 7 0", "TSetProperty btt/bz 0 289.75",
          "TSetProperty btt/bz 1 -218.4"}},
        {{"btt/bz"},
         {"TSetProperty btt/quit 7 0", "TSetProperty btt/sf 7 0", "TSetProperty btt/bz 0 289.75"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Failing.join(",").toStdString());
        auto window = Open({Plain("page.htm")});
        auto& flash = dynamic_cast<TTestFlash&>(window->Flash());
        flash.FailingTargets = c.Failing;
        flash.Calls.clear();
        // Ready state 3 triggers nothing; the adjustments start only at state 4.
        flash.OnReadyStateChange(3);
        EXPECT_TRUE(flash.Calls.isEmpty());
        flash.OnReadyStateChange(4);
        // A failure on btt/quit or btt/sf does not stop the later steps. A failing first btt/bz
        // call stops its second.
        EXPECT_EQ(flash.Calls, c.Calls);
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(PlayerWindow, OnlyTheFlvRequestIsAnswered) {
    auto window = Open({Plain("page.htm")});
    auto& flash = dynamic_cast<TTestFlash&>(window->Flash());
    flash.Calls.clear();
    // An answer needs both the command and its argument to be exactly "flvplay", with the same
    // case.
    flash.OnFSCommand("flvplay", "other");
    flash.OnFSCommand("FLVPLAY", "flvplay");
    EXPECT_TRUE(flash.Calls.isEmpty());
    flash.OnFSCommand("flvplay", "flvplay");
    // page.htm is no FLV, so nothing follows the variable's name.
    EXPECT_EQ(flash.Calls, QStringList{"SetVariable _root.movieq "});
}

// Each FLV: the movie is unloaded, set to the FLV, then to the FLV player movie, which is written
// once per run; the player movie's request is answered with the FLV being shown.
TEST_F(PlayerWindow, FlashVideoGoesThroughThePlayerMovieWrittenOnce) {
    auto window = Open({Plain("first.flv"), Plain("second.flv")});
    auto& flash = dynamic_cast<TTestFlash&>(window->Flash());
    const QString work = QString::fromStdString(window->WorkFolder());
    const std::string playerMovie = window->WorkFolder() + "flvPlayer.swf";
    // Only the movie loads are kept: first the unload, then the FLV, then the player movie.
    EXPECT_EQ(flash.Calls.filter("Movie "), (QStringList{"Movie 0", "Movie " + work + "first.flv",
                                                         "Movie " + work + "flvPlayer.swf"}));
    ASSERT_TRUE(fs::is_regular_file(playerMovie));
    // "CWS" begins a compressed SWF file.
    EXPECT_EQ(ReadText(playerMovie).substr(0, 3), "CWS");
    EXPECT_EQ(flash.BackgroundColor(), 0xFFFFFF);
    flash.Calls.clear();
    flash.OnFSCommand("flvplay", "flvplay");
    EXPECT_EQ(flash.Calls, QStringList{"SetVariable _root.movieq " + work + "first.flv"});

    // A second FLV reuses the player movie already in the work folder.
    WriteAll(playerMovie, "kept");
    flash.Calls.clear();
    Press(*window, Qt::Key_Space);
    EXPECT_EQ(flash.Calls.filter("Movie "), (QStringList{"Movie 0", "Movie " + work + "second.flv",
                                                         "Movie " + work + "flvPlayer.swf"}));
    EXPECT_EQ(ReadText(playerMovie), "kept");
    flash.Calls.clear();
    flash.OnFSCommand("flvplay", "flvplay");
    EXPECT_EQ(flash.Calls, QStringList{"SetVariable _root.movieq " + work + "second.flv"});
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PlayerWindow, APageStaysLoadedBehindAPicture) {
    auto window = Open({Plain("page.htm"), Picture("red.bmp", Qt::red)});
    auto& browser = dynamic_cast<TInertBrowser&>(window->WebBrowser());
    const QString page = QString::fromStdString(window->WorkFolder() + "page.htm");
    Press(*window, Qt::Key_Space);
    EXPECT_EQ(Shown(*window), QColor(Qt::red));
    // The page stays loaded, and the browser stays visible, behind the picture in front.
    EXPECT_EQ(browser.Location(), page);
    EXPECT_TRUE(browser.Visible());
    EXPECT_TRUE(browser.isVisibleTo(window.get()));
}

// Counts the requests to bring a window to the front.
class RaiseCounter : public QObject {
  public:
    // Counts the toolbar window's z-order changes. Returning false lets every event go on to the
    // window.
    explicit RaiseCounter(QWidget& window) { window.installEventFilter(this); }
    int Raises = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            ++Raises;
        return false;
    }
};

// Only a plain left click that lands on the bare Flash panel itself, not on a movie over it nor
// on another surface in front, brings the toolbar to the front.
TEST_F(PlayerWindow, ClickOnTheBareFlashPanelBringsTheToolbarToTheFront) {
    // "notes" has no extension, so it leaves the Flash panel bare; movie.swf loads a movie over
    // it; the picture puts the picture panel in front.
    auto window = Open({Plain("notes"), Plain("movie.swf"), Picture("red.bmp", Qt::red)});
    RaiseCounter toolbar(window->ToolbarWindow());
    QWindow* screen = window->windowHandle();
    // The window's centre lies on whichever surface is in front.
    const QPoint centre = window->rect().center();
    const struct {
        const char* Lesson;
        QWidget* Front;
        bool Movie;
        bool Raises;
    } lessons[] = {
        {"no movie", window->FlashPanel(), false, true},
        {"a movie", window->FlashPanel(), true, false},
        {"a picture", window->PicturePanel(), false, false},
    };
    for (const auto& lesson : lessons) {
        SCOPED_TRACE(lesson.Lesson);
        ASSERT_EQ(window->FrontContainer(), lesson.Front);
        ASSERT_EQ(window->Flash().isVisibleTo(window->FlashPanel()), lesson.Movie);
        toolbar.Raises = 0;
        // Right and middle clicks never count.
        QTest::mouseClick(screen, Qt::RightButton, {}, centre);
        QTest::mouseClick(screen, Qt::MiddleButton, {}, centre);
        // Released away from the panel, the press is no click.
        QTest::mousePress(screen, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(screen, Qt::LeftButton, {}, QPoint(-20, -20));
        EXPECT_EQ(toolbar.Raises, 0);
        QTest::mouseClick(screen, Qt::LeftButton, {}, centre);
        EXPECT_EQ(toolbar.Raises, lesson.Raises ? 1 : 0);
        // Moves to the next lesson, because the rows follow the lessons in order.
        Press(*window, Qt::Key_Space);
    }
    EXPECT_TRUE(Reports.empty());
}

TEST(ChineseFonts, WindowsFontNamesStandForAnInstalledChineseFont) {
    SubstituteChineseFonts();
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(chinese.isEmpty()) << "no font for Simplified Chinese is installed";
    // QFontInfo gives the family that is really used for each name. It must be one of the
    // installed Simplified Chinese families.
    for (const char* name : {"宋体", "黑体"})
        EXPECT_TRUE(chinese.contains(QFontInfo(QFont(QString::fromUtf8(name))).family())) << name;
}

}  // namespace
}  // namespace kel::test
