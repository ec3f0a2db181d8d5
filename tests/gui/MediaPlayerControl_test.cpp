// The video control with its real player (Qt Multimedia, GStreamer) on small videos that ffmpeg
// makes for the run, on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QDialog>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>

#include "MediaPlayerControl.h"
#include "TestUtil.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Upper bound for each wait on the real player. The waits return as soon as their condition holds,
// so the bound only matters when playback is slow to arrive or never arrives.
constexpr int kDeadlineMs = 10000;

// A blue 16:9 picture over a tone, coded as lesson videos are (MS-MPEG4 v2 and MP3 in AVI).
bool MakeVideo(const std::string& path, double seconds) {
    // The same duration goes to both lavfi sources, so the picture and the tone end together.
    // QString::number gives "10" and "0.5" for the two videos made below.
    const QString duration = QString::number(seconds);
    // QProcess::execute blocks until ffmpeg exits and returns its exit code. Only 0 counts as
    // made, so a program that cannot start (-2) or crashes (-1) fails like any other error. "-y"
    // overwrites an earlier file of the same name.
    return QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "color=c=0x2080E0:s=160x90:d=" + duration, "-f", "lavfi",
                                        "-i", "sine=f=440:d=" + duration, "-c:v", "msmpeg4v2",
                                        "-c:a", "libmp3lame", QString::fromStdString(path)}) == 0;
}

// Looks only at this process's own descriptors. On Linux each entry in /proc/self/fd is a symlink
// to what that descriptor has open, so a match shows that the player still holds the file.
bool FileIsOpen(const std::string& path) {
    // Resolves symlinks and relative parts so it compares equal to the link targets. This overload
    // throws if the file does not exist; the callers pass a video that was made.
    const fs::path file = fs::canonical(path);
    // With the error-code overloads, an unreadable /proc ends the loop at once, and a descriptor
    // that closes between listing and reading yields an empty path instead of an exception.
    std::error_code ignored;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", ignored))
        if (fs::read_symlink(fd.path(), ignored) == file)
            return true;
    return false;
}

class MediaPlayerControl : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so ffmpeg encodes each video only once. Without ffmpeg,
    // Videos stays null and every test is skipped in SetUp.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            return;
        Videos = std::make_unique<TempFolder>();
        // lesson.avi lasts 10 s, long enough to play, pause and seek to 6 s. short.avi lasts 0.5
        // s, so it reaches its end well within the deadline. If either encode fails, the folder is
        // dropped and the tests skip as if ffmpeg were absent.
        if (!MakeVideo(*Videos / "lesson.avi", 10) || !MakeVideo(*Videos / "short.avi", 0.5))
            Videos.reset();
    }
    static void TearDownTestSuite() { Videos.reset(); }

    // GTEST_SKIP in SetUp skips the test body, so no test below has to check Videos itself.
    void SetUp() override {
        if (!Videos)
            GTEST_SKIP() << "ffmpeg is not installed (or failed): it makes the test videos";
        // The picture rectangles expected in PlacesTheVideoAsStretchToFitSays are computed from
        // this 400x300 size.
        Control.resize(400, 300);
        Control.show();
    }

    QString Video(const std::string& name) const { return QString::fromStdString(*Videos / name); }
    // The control's own QMediaPlayer child, used to check what the real player does beneath the
    // control's states. It is dereferenced without a check, so a control with no such child would
    // crash here.
    QMediaPlayer& Player() { return *Control.findChild<QMediaPlayer*>(); }

    // qWaitFor keeps the event loop running while it polls, so the player's signals can change
    // playState. It returns false once kDeadlineMs has passed.
    bool WaitForState(int state) {
        return QTest::qWaitFor([&] { return Control.playState() == state; }, kDeadlineMs);
    }

    static std::unique_ptr<TempFolder> Videos;
    TQtMediaPlayer Control;
};

std::unique_ptr<TempFolder> MediaPlayerControl::Videos;

TEST_F(MediaPlayerControl, PlaysWhenOpenedUntilStopped) {
    // Before any URL is given, the control reports no state at all.
    EXPECT_EQ(Control.playState(), TQtMediaPlayer::kUndefined);
    Control.setURL(Video("lesson.avi"));
    EXPECT_EQ(Control.URL(), Video("lesson.avi"));
    ASSERT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
    // A position above 0 shows that frames really advanced, not only that the Playing state was
    // reported.
    EXPECT_GT(Player().position(), 0);

    Control.controls().stop();
    EXPECT_TRUE(WaitForState(TQtMediaPlayer::kStopped)) << Control.playState();
    // Stopping keeps the URL; only close, in the next test, clears it.
    EXPECT_EQ(Control.URL(), Video("lesson.avi"));
}

TEST_F(MediaPlayerControl, ReportsTheEndOfTheMedia) {
    Control.setURL(Video("short.avi"));
    EXPECT_TRUE(WaitForState(TQtMediaPlayer::kMediaEnded)) << Control.playState();
}

TEST_F(MediaPlayerControl, CloseEndsPlaybackAndLetsGoOfTheFile) {
    const QString video = Video("lesson.avi");
    Control.setURL(video);
    ASSERT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
    // While playing, the process holds a descriptor on the video. This gives the final wait a real
    // change to observe.
    ASSERT_TRUE(FileIsOpen(video.toStdString()));

    Control.controls().stop();
    Control.close();
    Control.hide();
    EXPECT_TRUE(Control.URL().isEmpty());
    EXPECT_EQ(Control.playState(), TQtMediaPlayer::kUndefined);
    EXPECT_EQ(Player().playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(Player().source().isEmpty());
    // The pipeline may release the file after close returns, so the test waits instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FileIsOpen(video.toStdString()); }, kDeadlineMs));
}

// The window hides a paused video without stopping it; showing it again must resume it.
TEST_F(MediaPlayerControl, PausedVideoKeepsItsMediaWhileHidden) {
    Control.setURL(Video("lesson.avi"));
    ASSERT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
    Control.controls().pause();
    ASSERT_TRUE(WaitForState(TQtMediaPlayer::kPaused)) << Control.playState();
    const qint64 position = Player().position();

    Control.hide();
    // qWaitFor returns false when the condition never holds. So for 500 ms while hidden, the state
    // stays Paused and the position does not move.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            return Control.playState() != TQtMediaPlayer::kPaused ||
                   Player().position() != position;
        },
        500));
    EXPECT_EQ(Control.URL(), Video("lesson.avi"));

    Control.show();
    Control.controls().play();
    EXPECT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
    // GE shows that playback resumes from where it paused rather than from 0.
    EXPECT_GE(Player().position(), position);
}

TEST_F(MediaPlayerControl, FileThatCannotBePlayedNeverPlaysNorRaisesABox) {
    // Two files that cannot be decoded, text and generated bytes, and a third name that is never
    // written.
    WriteAll(*Videos / "text.avi", "this is no video");
    WriteAll(*Videos / "noise.wmv", SampleBytes(4000, 7, 0));
    for (const char* name : {"text.avi", "noise.wmv", "missing.avi"}) {
        SCOPED_TRACE(name);
        Control.setURL(Video(name));
        bool played = false;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // played accumulates over every poll, so even a brief Playing state before Ready
                // is caught.
                played = played || Control.playState() == TMediaPlayerControl::kPlaying;
                return Control.playState() == TQtMediaPlayer::kReady;
            },
            kDeadlineMs))
            << Control.playState();
        EXPECT_FALSE(played);
        // A visible QDialog among the top-level widgets would be a message box raised by the
        // player.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QDialog*>(window) && window->isVisible())
                << window->metaObject()->className();
    }
}

// Without a listed device the video plays silently; with one, it sounds on it.
TEST_F(MediaPlayerControl, MakesAnAudioOutputOnlyForAListedDevice) {
    Control.setURL(Video("lesson.avi"));
    // The offscreen run may list no audio device at all, so the expectations follow whatever the
    // platform reports.
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    EXPECT_EQ(Control.findChild<QAudioOutput*>() != nullptr, device);
    EXPECT_EQ(Player().audioOutput() != nullptr, device);
    EXPECT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
}

// The teacher's click: the left button pressed and released on the control.
TEST_F(MediaPlayerControl, ALeftButtonPressedAndReleasedOnTheControlIsItsClick) {
    int clicks = 0;
    Control.OnClick = [&] { ++clicks; };
    // (100, 100) lies inside the 400x300 control.
    QTest::mouseClick(&Control, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&Control, Qt::RightButton, {}, {100, 100});
    EXPECT_EQ(clicks, 1) << "the right button";
    QTest::mousePress(&Control, Qt::LeftButton, {}, {100, 100});
    // x = 500 is past the control's 400-pixel width, so the release lands outside it.
    QTest::mouseRelease(&Control, Qt::LeftButton, {}, {500, 100});
    EXPECT_EQ(clicks, 1) << "released off the control";
}

TEST_F(MediaPlayerControl, KnowsTheVideosLengthAndGoesToAPositionInIt) {
    Control.setURL(Video("lesson.avi"));
    ASSERT_TRUE(WaitForState(TMediaPlayerControl::kPlaying)) << Control.playState();
    // The duration is in seconds and is known only once the media has loaded, hence the wait. It
    // must come within 0.5 of the 10 s that was encoded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Control.currentMediaDuration() - 10) < 0.5; },
                                kDeadlineMs))
        << Control.currentMediaDuration();
    Control.controls().pause();
    ASSERT_TRUE(WaitForState(TQtMediaPlayer::kPaused)) << Control.playState();
    // Seeks forward to 6 s, then back to 2 s, so both directions are covered. The video is paused
    // so that its position does not drift while being checked.
    for (double position : {6.0, 2.0}) {
        Control.controls().setCurrentPosition(position);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(Control.controls().currentPosition() - position) < 0.5; },
            kDeadlineMs))
            << position << " asked, " << Control.controls().currentPosition() << " reached";
    }
}

// Kept within 0 to 100 and over the next video, also without a sound device; with one, the
// audio output sounds it.
TEST_F(MediaPlayerControl, KeepsItsVolumeWithin0To100) {
    EXPECT_EQ(Control.settings().volume(), 100);
    // Each pair is (asked, kept): 150 is held at 100 and -5 at 0. The last value, 70, stays set
    // for the check after a URL is given.
    const std::pair<int, int> cases[] = {{40, 40}, {150, 100}, {-5, 0}, {0, 0}, {70, 70}};
    for (const auto& [asked, kept] : cases) {
        Control.settings().setVolume(asked);
        EXPECT_EQ(Control.settings().volume(), kept) << asked;
    }
    Control.setURL(Video("lesson.avi"));
    EXPECT_EQ(Control.settings().volume(), 70);
    if (const QAudioOutput* output = Control.findChild<QAudioOutput*>()) {
        // QAudioOutput uses a 0.0 to 1.0 scale. A volume of 70 must land strictly inside it,
        // neither silent nor full; the exact mapping is not pinned.
        EXPECT_GT(output->volume(), 0.0F);
        EXPECT_LT(output->volume(), 1.0F);
    }
}

// The video (160x90) fills the control with its proportions when stretched, keeps its own
// size centred otherwise, and is scaled down when larger than the control.
TEST_F(MediaPlayerControl, PlacesTheVideoAsStretchToFitSays) {
    // Not stretched, the 160x90 video is centred in 400x300: x = (400 - 160) / 2 = 120 and y =
    // (300 - 90) / 2 = 105.
    Control.setStretchToFit(false);
    Control.setURL(Video("lesson.avi"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Control.PictureRect().isEmpty(); }, kDeadlineMs));
    EXPECT_EQ(Control.PictureRect(), QRect(120, 105, 160, 90));

    Control.setStretchToFit(true);
    // Stretched, the width is the limit: the height is 400 * 90 / 160 = 225, and y = (300 - 225) /
    // 2 = 37.5, kept as 37.
    EXPECT_EQ(Control.PictureRect(), QRect(0, 37, 400, 225));

    Control.setStretchToFit(false);
    Control.resize(120, 80);
    // In 120x80 the video is wider than the control, so it is scaled down to 120 wide: the height
    // is 120 * 90 / 160 = 67.5, kept as 67, and y = (80 - 67) / 2 = 6.
    EXPECT_EQ(Control.PictureRect(), QRect(0, 6, 120, 67));
    Control.resize(400, 300);
    EXPECT_EQ(Control.PictureRect(), QRect(120, 105, 160, 90));

    Control.close();
    // A closed control has no video, so it has no picture rectangle.
    EXPECT_TRUE(Control.PictureRect().isEmpty());
}

}  // namespace
}  // namespace kel::test
