// The teacher's commands beyond the toolbar's buttons, run through their keys on the player
// window with test-double controls.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "BundleFixture.h"
#include "GeneralErrorReport.h"
#include "KeyCard.h"
#include "KeyTable.h"
#include "LessonList.h"
#include "PictureLessons.h"
#include "TeacherCommands.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"

namespace kel::test {
namespace {

// Builds a lesson whose bytes are the text "lesson " followed by its name, so Lesson("a.txt")
// holds "lesson a.txt"; the third member is left empty.
LessonFile Lesson(const std::string& name) {
    const std::string text = "lesson " + name;
    return {name, {text.begin(), text.end()}, {}};
}

// Each test opens a bundle, built in its own temporary folder, in a fresh player window whose
// lesson controls are the test doubles. Error reports are gathered in Reports instead of being
// shown, and the player's remembered settings live under the folder.
class TeacherCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        // OpenBundle hands this folder, with a trailing slash, to the player as its temporary
        // path, so it must exist before any window opens.
        std::filesystem::create_directory(Folder.Path() / "temp");
        // What the player remembers stays with the test.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Folder.Path() / "config").string()));
    }
    void TearDown() override {
        // The window goes first, while the reporter still collects, so anything reported as it
        // closes still reaches Reports. FConfig was read when the fixture was built, before SetUp
        // changed the variable.
        Window.reset();
        SetErrorReporter({});
        qputenv("XDG_CONFIG_HOME", FConfig);
    }

    void Open(const std::vector<LessonFile>& lessons) {
        OpenBundle(BuildBundle(Folder.Path().string(), lessons));
    }

    // Assigning destroys any window opened before, so each case of a loop starts from a fresh
    // player.
    void OpenBundle(const std::string& bundle) {
        Window = std::make_unique<TfrmZRPlay>(
            TPlayerSetup{bundle, (Folder.Path() / "temp").string() + "/", TestControls()});
        Window->show();
    }

    // Ctrl is the default because most commands here need it; plain keys pass {} explicitly. The
    // key goes to the window's native handle, as a key from the platform would.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(Window->windowHandle(), key, modifiers);
    }

    // dynamic_cast on a reference throws std::bad_cast if the media player is not the test double;
    // TestControls makes it one.
    TTestMediaPlayer& Video() { return dynamic_cast<TTestMediaPlayer&>(Window->MediaPlayer()); }
    bool Blanked() { return Window->TeacherCommands().Blanked(); }
    const TLessonList& List() { return Window->TeacherCommands().LessonList(); }
    const QWidget& Card() { return Window->TeacherCommands().KeyCard(); }

    TempFolder Folder;
    std::unique_ptr<TfrmZRPlay> Window;
    std::vector<std::string> Reports;

  private:
    const QByteArray FConfig = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(TeacherCommands, CtrlBBlanksTheWholeScreenBelowTheToolbarAndBringsTheLessonBack) {
    Open({Lesson("first.txt"), Lesson("second.txt")});
    const QWidget& blank = Window->TeacherCommands().BlankWindow();
    Press(Qt::Key_B);
    ASSERT_TRUE(Blanked());
    EXPECT_TRUE(Window->Toolbar().atBlank->isChecked());
    // The blank takes the player window's whole geometry, is solid black and cannot take focus.
    EXPECT_EQ(blank.geometry(), Window->geometry());
    EXPECT_EQ(blank.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(blank.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Without Ctrl the key must leave the blank alone; the second Ctrl+B then lifts it and
    // unchecks atBlank.
    Press(Qt::Key_B, {});
    EXPECT_TRUE(Blanked()) << "B without Ctrl is the lesson's";
    Press(Qt::Key_B);
    EXPECT_FALSE(Blanked());
    EXPECT_FALSE(Window->Toolbar().atBlank->isChecked());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TeacherCommands, EveryLessonMoveBringsTheLessonBack) {
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt")});
    // Plain PageDown, PageUp and Space, and Ctrl with End and Home, each count as a lesson move
    // here.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {
        {Qt::Key_PageDown, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_Space, {}},
        {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Home, Qt::ControlModifier},
    };
    // Every round blanks first and checks that it took, so each move is seen lifting a blank,
    // whatever lesson the previous move left.
    for (const auto& [key, modifiers] : moves) {
        SCOPED_TRACE(QTest::toString(key));
        Press(Qt::Key_B);
        ASSERT_TRUE(Blanked());
        Press(key, modifiers);
        EXPECT_FALSE(Blanked());
        EXPECT_FALSE(Window->Toolbar().atBlank->isChecked());
    }
}

TEST_F(TeacherCommands, APlayingVideoPausesUnderTheBlankScreenAndPlaysOnAfterwards) {
    // Each case gives the video's state before Ctrl+B and the state expected after the second
    // Ctrl+B; only a video that was playing is resumed.
    const struct {
        const char* Name;
        int State;
        int StateAfter;
    } cases[] = {
        {"playing", TMediaPlayerControl::kPlaying, TMediaPlayerControl::kPlaying},
        {"paused by the teacher: stays paused", TMediaPlayerControl::kPaused,
         TMediaPlayerControl::kPaused},
        {"ended: stays ended", TMediaPlayerControl::kMediaEnded, TMediaPlayerControl::kMediaEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // clip.avi comes first, so the video panel is in front.
        Open({Lesson("clip.avi"), Lesson("notes.txt")});
        ASSERT_EQ(Window->FrontContainer(), Window->VideoPanel());
        // The double's play and pause write State, so setting it here gives the video its state,
        // and reading it later shows what the window asked for.
        Video().State = c.State;
        Press(Qt::Key_B);
        EXPECT_FALSE(TMediaPlayerControl::Playing(Video().State));
        Press(Qt::Key_B);
        EXPECT_EQ(Video().State, c.StateAfter);
    }
}

TEST_F(TeacherCommands, AVideoLeftUnderTheBlankScreenIsNotPlayedOnByTheNextBlank) {
    Open({Lesson("clip.avi"), Lesson("notes.txt")});
    Video().State = TMediaPlayerControl::kPlaying;
    // The first Ctrl+B finds the video playing. Ctrl+PageDown follows (Press adds Ctrl), the state
    // is then set to stopped by hand, and the next Ctrl+B pair must leave it stopped rather than
    // play it because of the earlier blank.
    Press(Qt::Key_B);
    Press(Qt::Key_PageDown);
    Video().State = TMediaPlayerControl::kStopped;
    Press(Qt::Key_B);
    Press(Qt::Key_B);
    EXPECT_EQ(Video().State, TMediaPlayerControl::kStopped);
}

TEST_F(TeacherCommands, CtrlSSavesTheLessonWithItsMarksIntoThePicturesFolder) {
    // HOME and XDG_CONFIG_HOME point into the test folder, so the saved pictures land in its
    // Pictures folder.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(Folder.Path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Folder.Path() / "config").string()));
    // Press adds Ctrl, so this is Ctrl+PageDown; the names checked below carry 2 as the entry
    // number.
    Open({Lesson("notes.txt"), Picture("green.bmp", Qt::green)});
    Press(Qt::Key_PageDown);
    // One stroke runs from (100,50) to (200,50), so pixel (150,50) lies on the mark, while
    // (150,300) shows only the green lesson.
    Window->Overlay().MarkMouseDown({100, 50});
    Window->Overlay().MarkMouseMove({200, 50});
    Window->Overlay().MarkMouseUp({200, 50});
    Press(Qt::Key_S);
    Press(Qt::Key_S);
    // Both variables are put back before any ASSERT can return early and leave them changed.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);

    const QDir pictures(QString::fromStdString((Folder.Path() / "Pictures").string()));
    const QStringList saved = pictures.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << saved.join(", ").toStdString();
    // The expected prefix is the bundle file's name without its last suffix, then -2-; a bundle at
    // /x/lessons.bundle would give lessons-2-.
    const QString stem =
        QFileInfo(QString::fromStdString(Window->BundlePath())).completeBaseName() + "-2-";
    for (const QString& name : saved) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.startsWith(stem) && name.endsWith(".png"));
        const QImage picture(pictures.filePath(name));
        ASSERT_EQ(picture.size(), Window->size());
        EXPECT_EQ(picture.pixelColor(150, 50), QColor(Qt::red)) << "the mark";
        EXPECT_EQ(picture.pixelColor(150, 300), QColor(Qt::green)) << "the lesson";
    }
    EXPECT_TRUE(Window->TeacherCommands().Notice().isVisible());
    // Two saves within one second keep both pictures; the notice names one of them.
    const QString notice = Window->TeacherCommands().Notice().text();
    EXPECT_TRUE(notice.contains(pictures.filePath(saved[0])) ||
                notice.contains(pictures.filePath(saved[1])))
        << notice.toStdString();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TeacherCommands, TheLessonListTakesThePlayersKeysAndEnterMovesToTheSelectedEntry) {
    // With four entries, PageDown already reaches the last row (3) and PageUp the first.
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt"), Lesson("d.txt")});
    Press(Qt::Key_L);
    ASSERT_TRUE(List().isVisible());
    EXPECT_TRUE(List().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(Window->geometry().contains(List().geometry()));
    EXPECT_EQ(List().Selected(), 0);
    // Each key with where the selection goes, the lesson staying where it is.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Selected;
    } steps[] = {
        {Qt::Key_Space, {}, 0},
        {Qt::Key_PageDown, {}, 3},
        {Qt::Key_PageUp, {}, 0},
        {Qt::Key_End, Qt::ControlModifier, 3},
        {Qt::Key_Up, {}, 2},
        {Qt::Key_Down, {}, 3},
        {Qt::Key_Down, {}, 3},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_Down, {}, 1},
        {Qt::Key_Down, {}, 2},
        {Qt::Key_B, Qt::ControlModifier, 2},
    };
    // Space leaves the selection alone, and Down on the last row stays there rather than wrapping.
    // Plain Home goes to the top, and Ctrl+B is taken by the list. Throughout, the lesson itself
    // must stay at entry 0.
    for (const auto& step : steps) {
        SCOPED_TRACE(QTest::toString(step.Key));
        Press(step.Key, step.Modifiers);
        ASSERT_TRUE(List().isVisible());
        EXPECT_EQ(List().Selected(), step.Selected);
        EXPECT_EQ(Window->EntryIndex(), 0);
    }
    // Ctrl+B was among the steps, yet the screen is not blank, because the open list took the key.
    EXPECT_FALSE(Blanked());
    // Enter moves to the selected row 2, the third file c.txt, and closes the list.
    Press(Qt::Key_Return, {});
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(Window->EntryIndex(), 2);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Window->CurrentFile())).fileName() == "c.txt");
    // The keys are the player's again.
    Press(Qt::Key_PageDown, {});
    EXPECT_EQ(Window->EntryIndex(), 3);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TeacherCommands, PageDownAndPageUpMoveALongListByWhatItShowsAndKeepTheSelectionSeen) {
    std::vector<LessonFile> lessons;
    // Sixty entries are more than one screen of rows, so the page keys cannot simply reach the
    // ends.
    for (int i = 0; i < 60; ++i)
        lessons.push_back(Lesson("lesson" + std::to_string(i) + ".txt"));
    Open(lessons);
    Press(Qt::Key_L);
    const QListWidget& rows = List().Rows();
    // A row counts as seen only when its whole rectangle is inside the viewport, so a row cut off
    // at the bottom is not seen.
    const auto seen = [&](int row) {
        return rows.viewport()->rect().contains(rows.visualItemRect(rows.item(row)));
    };
    // shown ends as the index of the first row not fully seen; if rows 0 to 11 fit, shown is 12.
    int shown = 0;
    while (shown < rows.count() && seen(shown))
        ++shown;
    ASSERT_GT(shown, 5) << "rows large enough to read, and still several of them";
    ASSERT_LT(shown, rows.count());
    Press(Qt::Key_PageDown, {});
    // One PageDown from row 0 selects the first row that was hidden and scrolls it into view; a
    // page down and back up returns to it.
    EXPECT_EQ(List().Selected(), shown);
    EXPECT_TRUE(seen(shown));
    Press(Qt::Key_PageDown, {});
    Press(Qt::Key_PageUp, {});
    EXPECT_EQ(List().Selected(), shown);
    EXPECT_TRUE(seen(shown));
    // Plain End selects row 59 and scrolls until row 0 is gone, while the lesson stays at entry 0.
    Press(Qt::Key_End, {});
    EXPECT_TRUE(seen(59));
    EXPECT_FALSE(seen(0));
    EXPECT_EQ(Window->EntryIndex(), 0);
}

TEST_F(TeacherCommands, TheLessonListClosesWithoutAMoveOnEscapeOrCtrlL) {
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt")});
    // A lesson move first makes entry 1 current. Down then moves the selection to row 2, so a
    // close that moved would land on entry 2.
    Press(Qt::Key_PageDown, {});
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_L, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        SCOPED_TRACE(QTest::toString(key));
        Press(Qt::Key_L);
        ASSERT_TRUE(List().isVisible());
        EXPECT_EQ(List().Selected(), 1) << "the current entry";
        Press(Qt::Key_Down, {});
        Press(key, modifiers);
        EXPECT_FALSE(List().isVisible());
        EXPECT_EQ(Window->EntryIndex(), 1);
    }
}

TEST_F(TeacherCommands, TheLessonListNamesEachEntryByItsItemAndGreysOneThatCannotBeShown) {
    const std::string bundle =
        BuildBundle(Folder.Path().string(), {Lesson("甲.txt"), Lesson("b.txt")});
    // The catalogue lists three items for two files, IDs 0, 7 and 1. Item 7 has no file, so its
    // row shows the error text of the failed lookup.
    ReplaceCatalogue(bundle, CatalogueXml({R"(ID="0" System="-1")", R"(ID="7" System="-1")",
                                           R"(ID="1" System="-1")"}));
    OpenBundle(bundle);
    Press(Qt::Key_L);
    const QListWidget& rows = List().Rows();
    ASSERT_EQ(rows.count(), 3);
    // Rows are numbered from 1, followed by two spaces and the item's file name.
    EXPECT_EQ(rows.item(0)->text(), "1.  甲.txt");
    EXPECT_EQ(rows.item(1)->text(), "2.  List index out of bounds (7)");
    EXPECT_EQ(rows.item(2)->text(), "3.  b.txt");
    const QColor grey = rows.item(1)->foreground().color();
    EXPECT_NE(grey, rows.item(0)->foreground().color());
    EXPECT_NE(grey, rows.item(2)->foreground().color());
    // Grey means nearly equal channels: (128,128,128) sums to 0, while (200,0,0) sums to 400.
    EXPECT_LT(qAbs(grey.red() - grey.blue()) + qAbs(grey.red() - grey.green()), 16) << "grey";
    // A click moves there as Enter does.
    QListWidget& clickable = const_cast<QListWidget&>(rows);
    QTest::mouseClick(clickable.viewport(), Qt::LeftButton, {},
                      clickable.visualItemRect(clickable.item(2)).center());
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(Window->EntryIndex(), 2);
}

TEST_F(TeacherCommands, TheLessonListMarksTheEntryShownLastTimeThisBundleWasPlayed) {
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt")});
    // SetUp points the config home at a fresh folder, so nothing is remembered on the first
    // opening.
    EXPECT_EQ(Window->TeacherCommands().LastTimeLesson(), -1) << "never played here before";
    Press(Qt::Key_PageDown, {});
    Press(Qt::Key_PageDown, {});
    Press(Qt::Key_PageUp, {});
    Window.reset();
    // PageDown, PageDown, PageUp left entry 1 current when the window was destroyed. The same
    // three lessons again are recognised, and entry 1 is remembered.
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt")});
    EXPECT_EQ(Window->TeacherCommands().LastTimeLesson(), 1);
    Press(Qt::Key_L);
    const QListWidget& rows = List().Rows();
    EXPECT_EQ(List().Selected(), 0) << "the current entry is selected";
    const QString mark = QCoreApplication::translate("TLessonList", "  （上次播放）");
    // Only row 1, the remembered one, ends with the translated mark.
    for (int i = 0; i < rows.count(); ++i)
        EXPECT_EQ(rows.item(i)->text().endsWith(mark), i == 1) << i;

    // Another bundle's lessons (another size) have a memory of their own.
    Window.reset();
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt"), Lesson("another.txt")});
    EXPECT_EQ(Window->TeacherCommands().LastTimeLesson(), -1);
}

TEST_F(TeacherCommands, TheKeyCardNamesEveryKeyOfTheTableAndEveryButton) {
    Open({Lesson("a.txt")});
    const TfrmToolbar& toolbar = Window->ToolbarWindow();
    // Rows for the toolbar's buttons come first and carry a picture; rows after them, for keys
    // without a button, have none.
    const std::vector<TKeyCardRow> rows = KeyCardRows(toolbar);
    ASSERT_GE(rows.size(), toolbar.Buttons().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Keys.toStdString() + " " + rows[i].Does.toStdString());
        EXPECT_FALSE(rows[i].Does.isEmpty());
        EXPECT_FALSE(rows[i].Does.contains('(')) << "the keys have a column of their own";
        EXPECT_EQ(rows[i].Picture.isNull(), i >= size_t(toolbar.Buttons().size()));
    }
    for (const TKeyBinding& binding : KeyTable()) {
        // Each binding's key is written as the card writes it, in native text with Ctrl when the
        // binding needs it, such as Ctrl+B.
        const QString key =
            QKeySequence(QKeyCombination(binding.CtrlNeeded ? Qt::ControlModifier : Qt::NoModifier,
                                         binding.Key))
                .toString(QKeySequence::NativeText);
        SCOPED_TRACE(key.toStdString());
        // binding.Action is a member pointer into the toolbar's actions; applied to the window's
        // toolbar, it reaches the action and its tooltip.
        const QString does = (Window->Toolbar().*binding.Action)->toolTip();
        // Exactly one row must list the key among its " / "-separated keys and give text that
        // begins the action's tooltip.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const TKeyCardRow& row) {
                                    return row.Keys.split(" / ").contains(key) &&
                                           does.startsWith(row.Does);
                                }),
                  1);
    }
    // The video's click is no key of the table, but the card names it.
    const QString pause = Window->Toolbar().atVideoPause->toolTip();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const TKeyCardRow& row) {
                                // The pause tooltip holds its keys in brackets at its end, while
                                // the card gives them their own column.
                                return !row.Keys.isEmpty() && pause.startsWith(row.Does) &&
                                       pause.endsWith("(" + row.Keys + ")");
                            }),
              1);
}

TEST_F(TeacherCommands, TheKeyCardClosesOnF1OrEscapeAndOnAnyKeyOfThePlayer) {
    Open({Lesson("a.txt"), Lesson("b.txt")});
    // F1 toggles the key card; plain A belongs to the lesson and leaves the card open.
    Press(Qt::Key_F1, {});
    ASSERT_TRUE(Card().isVisible());
    EXPECT_TRUE(Card().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(Window->geometry().contains(Card().geometry())) << "it fits on the screen";
    Press(Qt::Key_A, {});
    EXPECT_TRUE(Card().isVisible()) << "a key of the lesson's";
    Press(Qt::Key_F1, {});
    EXPECT_FALSE(Card().isVisible());
    Press(Qt::Key_F1, {});
    Press(Qt::Key_Escape, {});
    EXPECT_FALSE(Card().isVisible());
    Press(Qt::Key_F1, {});
    // A player key both closes the card and does its own work; here PageDown moves to entry 1.
    Press(Qt::Key_PageDown, {});
    EXPECT_FALSE(Card().isVisible());
    EXPECT_EQ(Window->EntryIndex(), 1) << "the key did what it does";
    Press(Qt::Key_F1, {});
    // Ctrl+L closes the card and opens the lesson list in one press.
    Press(Qt::Key_L);
    EXPECT_FALSE(Card().isVisible());
    EXPECT_TRUE(List().isVisible());
    EXPECT_TRUE(Reports.empty());
}

}  // namespace
}  // namespace kel::test
