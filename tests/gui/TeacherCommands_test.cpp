// The teacher's commands beyond the toolbar's buttons, run through their keys on the player
// window with test-double controls.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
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
#include "UnitToolbar.h"
#include "UnitTrans.h"

namespace kel::test {
namespace {

LessonFile Lesson(const std::string& name) {
    const std::string text = "lesson " + name;
    return {name, {text.begin(), text.end()}, {}};
}

class TeacherCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        std::filesystem::create_directory(Folder.Path() / "temp");
    }
    void TearDown() override {
        Window.reset();
        SetErrorReporter({});
    }

    void Open(const std::vector<LessonFile>& lessons) {
        const std::string bundle = BuildBundle(Folder.Path().string(), lessons);
        Window = std::make_unique<TfrmZRPlay>(
            TPlayerSetup{bundle, (Folder.Path() / "temp").string() + "/", TestControls()});
        Window->show();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(Window->windowHandle(), key, modifiers);
    }

    TTestMediaPlayer& Video() { return dynamic_cast<TTestMediaPlayer&>(Window->MediaPlayer()); }
    bool Blanked() { return Window->TeacherCommands().Blanked(); }

    TempFolder Folder;
    std::unique_ptr<TfrmZRPlay> Window;
    std::vector<std::string> Reports;
};

TEST_F(TeacherCommands, CtrlBBlanksTheWholeScreenBelowTheToolbarAndBringsTheLessonBack) {
    Open({Lesson("first.txt"), Lesson("second.txt")});
    const QWidget& blank = Window->TeacherCommands().BlankWindow();
    Press(Qt::Key_B);
    ASSERT_TRUE(Blanked());
    EXPECT_TRUE(Window->Toolbar().atBlank->isChecked());
    EXPECT_EQ(blank.geometry(), Window->geometry());
    EXPECT_EQ(blank.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(blank.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    Press(Qt::Key_B, {});
    EXPECT_TRUE(Blanked()) << "B without Ctrl is the lesson's";
    Press(Qt::Key_B);
    EXPECT_FALSE(Blanked());
    EXPECT_FALSE(Window->Toolbar().atBlank->isChecked());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TeacherCommands, EveryLessonMoveBringsTheLessonBack) {
    Open({Lesson("a.txt"), Lesson("b.txt"), Lesson("c.txt")});
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {
        {Qt::Key_PageDown, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_Space, {}},
        {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Home, Qt::ControlModifier},
    };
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
        Open({Lesson("clip.avi"), Lesson("notes.txt")});
        ASSERT_EQ(Window->FrontContainer(), Window->VideoPanel());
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
    Press(Qt::Key_B);
    Press(Qt::Key_PageDown);
    Video().State = TMediaPlayerControl::kStopped;
    Press(Qt::Key_B);
    Press(Qt::Key_B);
    EXPECT_EQ(Video().State, TMediaPlayerControl::kStopped);
}

TEST_F(TeacherCommands, CtrlSSavesTheLessonWithItsMarksIntoThePicturesFolder) {
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(Folder.Path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Folder.Path() / "config").string()));
    QImage green(8, 6, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "BMP");
    Open({Lesson("notes.txt"), {"green.bmp", {bmp.begin(), bmp.end()}, {}}});
    Press(Qt::Key_PageDown);
    Window->Overlay().MarkMouseDown({100, 50});
    Window->Overlay().MarkMouseMove({200, 50});
    Window->Overlay().MarkMouseUp({200, 50});
    Press(Qt::Key_S);
    Press(Qt::Key_S);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);

    const QDir pictures(QString::fromStdString((Folder.Path() / "Pictures").string()));
    const QStringList saved = pictures.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << saved.join(", ").toStdString();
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

}  // namespace
}  // namespace kel::test
