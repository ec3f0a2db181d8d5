// Ctrl+P on two screens side by side (the "left" one primary, 1024 x 768, the "right" one
// 800 x 600 at x 1024): the player, its tools and its own windows go to the next screen, the
// marks are cleared into bitmaps of its size, and the screen is remembered for the next start.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "BundleFixture.h"
#include "GeneralErrorReport.h"
#include "Remembered.h"
#include "Screen.h"
#include "TeacherCommands.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitDraw.h"
#include "UnitPlay.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"
#include "UnitWriting.h"

namespace kel::test {
namespace {

QScreen* Named(const char* name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

bool Unmarked(const QImage& marks) {
    for (int y = 0; y < marks.height(); ++y)
        for (int x = 0; x < marks.width(); ++x)
            if (marks.pixel(x, y) != kNoMark)
                return false;
    return true;
}

// The user's settings in the test's folder, the player's screen the primary one again after.
class Projector : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Named("left") && Named("right")) << "runs on the two-screen configuration";
        ASSERT_EQ(QGuiApplication::primaryScreen(), Named("left"));
        FConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Folder.Path() / "config").string()));
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        std::filesystem::create_directory(Folder.Path() / "temp");
    }
    void TearDown() override {
        Window.reset();
        platform::SetPlayerScreen(nullptr);
        SetErrorReporter({});
        qputenv("XDG_CONFIG_HOME", FConfig);
    }

    void Open() {
        const std::string bundle = BuildBundle(
            Folder.Path().string(), {{"one.txt", Bytes("one"), {}}, {"two.txt", Bytes("two"), {}}});
        Window = std::make_unique<TfrmZRPlay>(
            TPlayerSetup{bundle, (Folder.Path() / "temp").string() + "/", TestControls()});
        Window->show();
    }

    void Press(Qt::Key key) { QTest::keyClick(Window->windowHandle(), key, Qt::ControlModifier); }

    void Stroke() {
        TfrmTrans& overlay = Window->Overlay();
        overlay.MarkMouseDown({100, 100});
        overlay.MarkMouseMove({300, 200});
        overlay.MarkMouseUp({300, 200});
        ASSERT_FALSE(Unmarked(overlay.Marks()));
    }

    TempFolder Folder;
    std::unique_ptr<TfrmZRPlay> Window;
    std::vector<std::string> Reports;

  private:
    QByteArray FConfig;
};

// Everything that shows on "the screen" is where the screen `name` is.
void ExpectOnScreen(TfrmZRPlay& window, const char* name) {
    SCOPED_TRACE(name);
    const QRect screen = Named(name)->geometry();
    EXPECT_EQ(platform::PlayerScreen(), Named(name));
    EXPECT_EQ(window.geometry(), screen);
    EXPECT_EQ(window.Flash().geometry().size(), screen.size());
    const TfrmToolbar& toolbar = window.ToolbarWindow();
    EXPECT_EQ(toolbar.pos(), ToolbarPlacement(screen, toolbar.size(), toolbar.ToolbarShown()));
    EXPECT_EQ(toolbar.geometry().right(), screen.right());
    const TfrmWriting& board = window.WritingBoard();
    EXPECT_EQ(board.geometry().left(), screen.left());
    EXPECT_EQ(board.width(), screen.width());
    EXPECT_EQ(board.geometry().top(), screen.bottom() + 1 - TfrmWriting::kBannerHeight);
    TfrmTrans& overlay = window.Overlay();
    EXPECT_EQ(overlay.Screen(), screen);
    EXPECT_EQ(overlay.Marks().size(), screen.size());
    EXPECT_EQ(overlay.Saved().size(), screen.size());
    EXPECT_TRUE(Unmarked(overlay.Marks()));
    EXPECT_TRUE(Unmarked(overlay.Saved()));
    EXPECT_FALSE(overlay.History().CanUndo());
    EXPECT_EQ(remembered::PlayerScreen(), name);
}

TEST_F(Projector, CtrlPMovesThePlayerToTheNextScreenAndAfterTheLastToTheFirst) {
    Open();
    EXPECT_EQ(Window->geometry(), Named("left")->geometry());
    Stroke();
    // A tool chosen: the overlay is shown, and must be on the new screen too.
    Window->Toolbar().atPencil->Execute();
    ASSERT_TRUE(Window->Overlay().Window().IsShown());

    Press(Qt::Key_P);
    ExpectOnScreen(*Window, "right");
    EXPECT_TRUE(Window->Overlay().Window().IsShown());
    EXPECT_TRUE(Window->DrawingSurface().Window().IsShown());
    // The pen draws on the new screen's bitmap, at its far corner too.
    TfrmTrans& overlay = Window->Overlay();
    overlay.MarkMouseDown({790, 590});
    overlay.MarkMouseUp({790, 590});
    EXPECT_NE(overlay.Marks().pixel(790, 590), kNoMark);

    Press(Qt::Key_P);
    ExpectOnScreen(*Window, "left");
    EXPECT_TRUE(Reports.empty());
}

TEST_F(Projector, TheBlackScreenAndTheRaisedBoardFollowThePlayer) {
    Open();
    Press(Qt::Key_B);
    Press(Qt::Key_W);
    ASSERT_TRUE(Window->TeacherCommands().Blanked());
    ASSERT_TRUE(Window->WritingBoard().BoardOpen());
    Press(Qt::Key_P);
    const QRect right = Named("right")->geometry();
    EXPECT_EQ(Window->TeacherCommands().BlankWindow().geometry(), right);
    const QRect board = Window->WritingBoard().geometry();
    EXPECT_EQ(board, QRect(right.left(), right.bottom() + 1 - TfrmWriting::kBoardHeight,
                           right.width(), TfrmWriting::kBoardHeight));
    EXPECT_TRUE(Window->TeacherCommands().Blanked());
}

TEST_F(Projector, PutAwayMarksAreClearedByTheMoveAndTheirStateKept) {
    Open();
    Stroke();
    Window->Toolbar().atVisible->Execute();
    ASSERT_FALSE(Window->Overlay().MarksVisible());
    Press(Qt::Key_P);
    EXPECT_FALSE(Window->Overlay().MarksVisible());
    Window->Toolbar().atVisible->Execute();
    EXPECT_TRUE(Window->Overlay().MarksVisible());
    EXPECT_TRUE(Unmarked(Window->Overlay().Marks()));
    EXPECT_EQ(Window->Overlay().Marks().size(), QSize(800, 600));
}

// The start takes the remembered screen while it is there; one that is gone, or none kept, is
// the primary one.
TEST_F(Projector, ARememberedScreenThatIsGoneFallsBackToThePrimaryOne) {
    const struct {
        const char* Remembered;
        const char* Expected;
    } kCases[] = {{"right", "right"}, {"left", "left"}, {"HDMI-2", "left"}, {"", "left"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Remembered);
        remembered::SetPlayerScreen(c.Remembered);
        platform::SetPlayerScreen(platform::ScreenNamed(remembered::PlayerScreen()));
        Open();
        EXPECT_EQ(Window->geometry(), Named(c.Expected)->geometry());
        EXPECT_EQ(Window->Overlay().Screen(), Named(c.Expected)->geometry());
        Window.reset();
    }
}

// On one screen (the configuration of the other window tests) Ctrl+P leaves everything as it
// is: the marks stay and no screen is remembered (the lesson shown is, as always).
TEST(ProjectorOnOneScreen, CtrlPDoesNothing) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    TempFolder folder;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder.Path() / "config").string()));
    std::filesystem::create_directory(folder.Path() / "temp");
    const std::string bundle = BuildBundle(folder.Path().string(), {{"one.txt", Bytes("one"), {}}});
    {
        TfrmZRPlay window(
            TPlayerSetup{bundle, (folder.Path() / "temp").string() + "/", TestControls()});
        window.show();
        window.Overlay().MarkMouseDown({10, 10});
        window.Overlay().MarkMouseUp({10, 10});
        QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_FALSE(Unmarked(window.Overlay().Marks()));
        EXPECT_TRUE(window.Overlay().History().CanUndo());
        EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->geometry());
    }
    EXPECT_EQ(remembered::PlayerScreen(), "");
    qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
}  // namespace kel::test
