// A shown video's commands on the player window with test-double controls: the click pauses and
// plays, the arrow keys seek and change the volume, only on a video lesson and within bounds.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "BundleFixture.h"
#include "GeneralErrorReport.h"
#include "TeacherCommands.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"

namespace kel::test {
namespace {

// Each lesson's contents are "lesson " followed by its name, so no two lessons here share bytes;
// the third member is left empty. The tests expect .avi and .wmv to be videos and the other
// extensions not.
LessonFile Lesson(const std::string& name) {
    const std::string text = "lesson " + name;
    return {name, {text.begin(), text.end()}, {}};
}

class VideoCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every error report is collected in Reports so that each test can end by expecting none.
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        // The player is given Folder/temp as its work folder, so that directory has to exist
        // before Open runs.
        std::filesystem::create_directory(Folder.Path() / "temp");
    }
    void TearDown() override {
        // The window is destroyed before the reporter is cleared, so any report made while it
        // closes still lands in Reports.
        Window.reset();
        SetErrorReporter({});
    }

    void Open(const std::vector<LessonFile>& lessons) {
        const std::string bundle = BuildBundle(Folder.Path().string(), lessons);
        // The work folder path gets a trailing "/" before it is handed to the player.
        Window = std::make_unique<TfrmZRPlay>(
            TPlayerSetup{bundle, (Folder.Path() / "temp").string() + "/", TestControls()});
        // The window is shown so that windowHandle() returns a window for QTest to send keys to.
        Window->show();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys go to the window itself, so they pass through its shortcuts just as a user's press
        // would.
        QTest::keyClick(Window->windowHandle(), key, modifiers);
    }
    // Click calls the player's click handler directly, with no mouse event.
    void Click() { Window->MediaPlayer().OnClick(); }

    // A 60 s video playing at 20 s, its volume at 50.
    void PlayingAt20() {
        Video().State = TMediaPlayerControl::kPlaying;
        Video().Duration = 60;
        Video().setCurrentPosition(20);
        Video().setVolume(50);
    }

    // A dynamic_cast to a reference throws std::bad_cast if the window's player is not the test
    // double.
    TTestMediaPlayer& Video() { return dynamic_cast<TTestMediaPlayer&>(Window->MediaPlayer()); }
    QString Notice() { return Window->TeacherCommands().Notice().text(); }

    TempFolder Folder;
    std::unique_ptr<TfrmZRPlay> Window;
    std::vector<std::string> Reports;
};

TEST_F(VideoCommands, TheKeysAndTheClickActOnlyWhileAVideoLessonIsShown) {
    // A Flash video plays inside its Flash movie, which keeps the keys.
    Open({Lesson("clip.avi"), Lesson("page.html"), Lesson("movie.swf"), Lesson("film.flv"),
          Lesson("notes.txt"), Lesson("other.wmv")});
    const struct {
        int Entry;
        bool Video;
    } steps[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {0, true}};
    TToolbarActions& actions = Window->Toolbar();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Entry);
        Window->TeacherCommands().PlayEntry(step.Entry);
        ASSERT_EQ(Window->EntryIndex(), step.Entry);
        for (TAction* action : {actions.atVideoPause, actions.atVideoBack, actions.atVideoForward,
                                actions.atVolumeUp, actions.atVolumeDown})
            EXPECT_EQ(action->isEnabled(), step.Video) << action->toolTip().toStdString();
        // The state is reset on every step, because the previous step's click may have paused the
        // video.
        PlayingAt20();
        Press(Qt::Key_Right);
        Press(Qt::Key_Down);
        Click();
        // On a video, Right seeks 5 s (20 → 25), Down lowers the volume by 10 (50 → 40), and the
        // click pauses it. On any other lesson, all three leave the video unchanged.
        EXPECT_EQ(Video().currentPosition(), step.Video ? 25 : 20);
        EXPECT_EQ(Video().volume(), step.Video ? 40 : 50);
        EXPECT_EQ(Video().State,
                  step.Video ? TMediaPlayerControl::kPaused : TMediaPlayerControl::kPlaying);
        EXPECT_EQ(Window->EntryIndex(), step.Entry) << "no key of a video moves the lesson";
    }
    EXPECT_TRUE(Reports.empty());
}

// Seeks are clamped: 3 − 5 stops at 0, and 58 + 5 stops at 60. A duration of 0 counts as unknown,
// so 10 → 15 has no upper clamp and shows no total. Times past an hour show hours: 3705 s is
// 1:01:45 and 4000 s is 1:06:40.
TEST_F(VideoCommands, SeekingStopsAtTheStartAndTheEndAndTheVolumeWithin0To100) {
    Open({Lesson("clip.avi")});
    const struct {
        const char* Name;
        double Duration;
        double Position;
        int Volume;
        Qt::Key Key;
        double PositionAfter;
        int VolumeAfter;
        const char* Notice;
    } cases[] = {
        {"back", 60, 30, 50, Qt::Key_Left, 25, 50, "0:25 / 1:00"},
        {"back past the start", 60, 3, 50, Qt::Key_Left, 0, 50, "0:00 / 1:00"},
        {"forward", 60, 30, 50, Qt::Key_Right, 35, 50, "0:35 / 1:00"},
        {"forward past the end", 60, 58, 50, Qt::Key_Right, 60, 50, "1:00 / 1:00"},
        {"forward, length not known yet", 0, 10, 50, Qt::Key_Right, 15, 50, "0:15"},
        {"over an hour", 4000, 3700, 50, Qt::Key_Right, 3705, 50, "1:01:45 / 1:06:40"},
        {"up", 60, 30, 50, Qt::Key_Up, 30, 60, "60"},
        {"up past full", 60, 30, 95, Qt::Key_Up, 30, 100, "100"},
        {"up at full", 60, 30, 100, Qt::Key_Up, 30, 100, "100"},
        {"down past silent", 60, 30, 5, Qt::Key_Down, 30, 0, "0"},
        {"down at silent", 60, 30, 0, Qt::Key_Down, 30, 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The state is not set, but the duration, position and volume are reset in every case, so
        // no case depends on an earlier one.
        Video().Duration = c.Duration;
        Video().setCurrentPosition(c.Position);
        Video().setVolume(c.Volume);
        Press(c.Key);
        EXPECT_EQ(Video().currentPosition(), c.PositionAfter);
        EXPECT_EQ(Video().volume(), c.VolumeAfter);
        EXPECT_TRUE(Window->TeacherCommands().Notice().isVisible());
        // Only the end of the notice is compared, because text may come before the time or the
        // volume.
        EXPECT_TRUE(Notice().endsWith(c.Notice)) << Notice().toStdString();
    }
    EXPECT_TRUE(Reports.empty());
}

TEST_F(VideoCommands, AClickPausesAPlayingVideoAndPlaysAnyOther) {
    Open({Lesson("clip.avi")});
    const struct {
        int State;
        int StateAfter;
    } cases[] = {
        {TMediaPlayerControl::kPlaying, TMediaPlayerControl::kPaused},
        {TMediaPlayerControl::kBuffering, TMediaPlayerControl::kPaused},
        {TMediaPlayerControl::kPaused, TMediaPlayerControl::kPlaying},
        {TMediaPlayerControl::kMediaEnded, TMediaPlayerControl::kPlaying},
        {TMediaPlayerControl::kStopped, TMediaPlayerControl::kPlaying},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        Video().State = c.State;
        Click();
        EXPECT_EQ(Video().State, c.StateAfter);
        EXPECT_TRUE(Window->TeacherCommands().Notice().isVisible());
    }
    EXPECT_TRUE(Reports.empty());
}

TEST_F(VideoCommands, AVideoPausedByTheTeacherStaysPausedAfterTheBlackScreen) {
    Open({Lesson("clip.avi")});
    Video().State = TMediaPlayerControl::kPlaying;
    Click();
    ASSERT_EQ(Video().State, TMediaPlayerControl::kPaused);
    // Ctrl+B pressed twice shows and then hides the black screen. A teacher's pause survives this,
    // while a playing video is paused under the screen and resumes afterwards.
    Press(Qt::Key_B, Qt::ControlModifier);
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Video().State, TMediaPlayerControl::kPaused);
    Click();
    EXPECT_EQ(Video().State, TMediaPlayerControl::kPlaying);
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Video().State, TMediaPlayerControl::kPaused) << "paused under the black screen";
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Video().State, TMediaPlayerControl::kPlaying);
}

}  // namespace
}  // namespace kel::test
