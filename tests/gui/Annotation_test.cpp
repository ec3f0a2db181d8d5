// The screen annotation on its bitmaps: the overlay's pen, rubber and circle, putting the marks
// away and clearing them, and the drawing surface's shape, painting and forwarding, with the
// null window variants of the offscreen platform; and the player window driving it through the
// toolbar's shortcuts.

#include <gtest/gtest.h>

#include <QBitmap>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <string>

#include "BundleFixture.h"
#include "PictureLessons.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitDraw.h"
#include "UnitPlay.h"
#include "UnitTrans.h"

namespace kel::test {
namespace {

// The overlay's starting pen colour, opaque red as ARGB; Click and ExpectCleanMarksAndShape
// default to it.
constexpr QRgb kRed = 0xFFFF0000;
// The overlay's screen area; MarkedRegion and the circle test scan all of it.
const QRect kScreen(0, 0, 200, 150);

// Each test gets a fresh overlay and drawing surface over null windows, with raw pointers kept so
// tests can drive and inspect the windows after their ownership moved into the forms.
class Annotation : public ::testing::Test {
  protected:
    // The raw pointers are taken before std::move hands ownership over; they stay valid while
    // Overlay and Surface live. The surface is built on *Overlay, so the overlay is made first.
    Annotation() {
        auto window = std::make_unique<platform::NullMarkWindow>();
        Window = window.get();
        Overlay = std::make_unique<TfrmTrans>(kScreen, std::move(window));
        auto surfaceWindow = std::make_unique<platform::NullSurfaceWindow>();
        SurfaceWindow = surfaceWindow.get();
        Surface = std::make_unique<TfrmDraw>(*Overlay, std::move(surfaceWindow));
    }

    // Presses at the first point, moves through the others and releases at the last, as the
    // overlay's window reports them.
    void Drag(std::initializer_list<QPoint> points) {
        // With a single point there is a press and a release at that point and no move in between,
        // which is what Click relies on.
        Window->OnMouse(platform::MouseAction::Press, *points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it)
            Window->OnMouse(platform::MouseAction::Move, *it);
        Window->OnMouse(platform::MouseAction::Release, *(points.end() - 1));
    }
    void Click(QPoint point) { Drag({point}); }

    // A pixel is marked when it differs from kNoMark, the silver of an unmarked pixel.
    bool Marked(int x, int y) const { return Overlay->Marks().pixel(x, y) != kNoMark; }

    // Built one pixel at a time over kScreen, so it can be compared with the surface's shape.
    QRegion MarkedRegion() const {
        QRegion region;
        for (int y = 0; y < kScreen.height(); ++y)
            for (int x = 0; x < kScreen.width(); ++x)
                if (Marked(x, y))
                    region += QRect(x, y, 1, 1);
        return region;
    }

    // The marked pixels of `area` as rows of '#' (marked) and '.', for failure messages.
    std::string Picture(const QRect& area) const {
        // Each row starts with a newline so the picture begins below the failure text; a 3-pixel
        // row with its middle marked gives "\n.#.".
        std::string text;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            text += '\n';
            for (int x = area.left(); x <= area.right(); ++x)
                text += Marked(x, y) ? '#' : '.';
        }
        return text;
    }

    // No blended pixel anywhere (each is silver or the pen's colour), and the surface's shape
    // is exactly the marked pixels.
    void ExpectCleanMarksAndShape(QRgb pen = kRed) const {
        // ASSERT stops at the first blended pixel, so a smoothed stroke does not flood the output.
        const QImage& marks = Overlay->Marks();
        for (int y = 0; y < marks.height(); ++y)
            for (int x = 0; x < marks.width(); ++x)
                ASSERT_TRUE(marks.pixel(x, y) == kNoMark || marks.pixel(x, y) == pen)
                    << "pixel " << x << "," << y << " is " << std::hex << marks.pixel(x, y);
        EXPECT_EQ(SurfaceWindow->Shape(), MarkedRegion());
    }

    // Compares with a fresh RGB32 image of the same size filled with kNoMark.
    static bool AllSilver(const QImage& image) {
        QImage silver(image.size(), QImage::Format_RGB32);
        silver.fill(kNoMark);
        return image == silver;
    }

    // Non-owning; the windows belong to Overlay and Surface.
    platform::NullMarkWindow* Window = nullptr;
    platform::NullSurfaceWindow* SurfaceWindow = nullptr;
    // Members are destroyed in reverse order, so Surface, which was built on the overlay, goes
    // before Overlay.
    std::unique_ptr<TfrmTrans> Overlay;
    std::unique_ptr<TfrmDraw> Surface;
};

TEST_F(Annotation, PenDragDrawsALineOfThePenWidthWithRoundEndsAndJoins) {
    Drag({{50, 60}, {100, 60}, {100, 100}});
    // x 44..107 and y 54..105 hold the whole stroke with a margin.
    const std::string picture = Picture(QRect(44, 54, 64, 52));

    // Across each segment exactly the pen's 5 pixels, centred on it.
    for (int y = 50; y < 70; ++y)
        EXPECT_EQ(Marked(75, y), y >= 58 && y <= 62) << "row " << y << picture;
    // Column 80 crosses the vertical segment at x = 100, so only x 98..102 are marked.
    for (int x = 90; x < 110; ++x)
        EXPECT_EQ(Marked(x, 80), x >= 98 && x <= 102) << "column " << x << picture;
    // Round ends: the cap reaches 2 pixels beyond the end point but not into the corners a
    // square cap would fill.
    EXPECT_TRUE(Marked(48, 60)) << picture;
    // x 47 is 3 pixels past the end point at x 50, beyond the cap.
    EXPECT_FALSE(Marked(47, 60)) << picture;
    // (48,58) is 2 left and 2 up from the end, about 2.83 away: outside a round cap of radius 2.5
    // but inside a square one.
    EXPECT_FALSE(Marked(48, 58)) << picture;
    // The vertical segment ends at (100,100): row 102 lies inside the cap, row 103 past it.
    EXPECT_TRUE(Marked(100, 102)) << picture;
    EXPECT_FALSE(Marked(100, 103)) << picture;
    // Round join: the outer corner of the bend is rounded off.
    EXPECT_TRUE(Marked(102, 60)) << picture;
    // (102,58) is 2 right and 2 up from the bend at (100,60), about 2.83 away, so a round join
    // leaves it unmarked.
    EXPECT_FALSE(Marked(102, 58)) << picture;
    ExpectCleanMarksAndShape();
}

TEST_F(Annotation, AClickLeavesARoundDotOfThePenWidth) {
    struct Case {
        int Width;
        QRgb Color;
    };
    // Width 5 in red is the overlay's start, so that case sets nothing; later widths and colours
    // stay set into the next iteration, since all cases share one fixture.
    for (const Case& c : {Case{5, kRed}, Case{6, 0xFF008000}, Case{2, 0xFF000000}}) {
        SCOPED_TRACE(c.Width);
        if (c.Width != 5) {
            Overlay->SetPenWidth(c.Width);
            Overlay->SetPenColor(QColor::fromRgb(c.Color));
        }
        // Removes the previous case's dot so the region holds only this click's dot.
        Overlay->ClearMarks();
        Click({60, 60});
        const QRegion dot = MarkedRegion();
        const std::string picture = Picture(QRect(52, 52, 16, 16));
        EXPECT_EQ(dot.boundingRect().size(), QSize(c.Width, c.Width)) << picture;
        EXPECT_TRUE(dot.contains(QPoint(60, 60))) << picture;
        // A dot 2 pixels wide is a full 2 by 2 square, so its corners are marked and only wider
        // dots are checked for round corners.
        if (c.Width > 2) {
            const QRect box = dot.boundingRect();
            for (const QPoint& corner :
                 {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                EXPECT_FALSE(dot.contains(corner)) << picture;
        }
        ExpectCleanMarksAndShape(c.Color);
    }
}

TEST_F(Annotation, TheRubberErasesA16By16SquareAtEachReportedPointOnly) {
    // The 60-wide stroke along y 75 marks about rows 45..105, enough to cover both rubber squares
    // fully.
    Overlay->SetPenWidth(60);
    Drag({{10, 75}, {190, 75}});
    // copy() keeps the marks as they were before the rubber changes them.
    const QImage before = Overlay->Marks().copy();

    Overlay->SetTool(TMarkTool::mtRubber);
    // The press erases nothing; the jump from one square to the next leaves a gap.
    Drag({{100, 75}, {60, 70}, {140, 80}});

    QImage expected = before;
    QPainter painter(&expected);
    // A 16 square at a point c spans c-8 to c+7: the move to (60,70) gives x 52..67, y 62..77, and
    // the move to (140,80) gives x 132..147, y 72..87. The press at (100,75) erases nothing and x
    // 68..131 between the squares stays marked.
    for (const QRect& square : {QRect(52, 62, 16, 16), QRect(132, 72, 16, 16)}) {
        int marked = 0;
        // Adds up the widths of the marked runs MarkedRuns reports inside the square; 256 means
        // all its pixels were marked, so the erasure shows.
        for (const QRect& run : MarkedRuns(before, square))
            marked += run.width();
        ASSERT_EQ(marked, 16 * 16) << "the square was not fully marked";
        painter.fillRect(square, QColor::fromRgb(kNoMark));
    }
    painter.end();
    EXPECT_TRUE(Overlay->Marks() == expected) << Picture(QRect(40, 55, 120, 40));
    ExpectCleanMarksAndShape();
}

TEST_F(Annotation, ACircleHasTheLargerOffsetAsRadiusAndLeavesNoRubberBand) {
    Overlay->SetTool(TMarkTool::mtCircle);
    // A circle's radius comes from the movement, so a press and release at one point draws
    // nothing.
    Click({50, 50});
    EXPECT_EQ(MarkedRegion(), QRegion()) << "a circle press without movement draws nothing";

    // 30 right and 40 down: radius 40. The first movement's circle (radius 10) goes again.
    Drag({{100, 75}, {110, 78}, {130, 115}});
    // A 90 by 90 area around the centre (100,75) holding the radius-40 ring.
    const std::string picture = Picture(QRect(55, 30, 90, 90));
    // The ring's four extreme points, 40 from the centre in each direction.
    for (const QPoint& onRing :
         {QPoint(140, 75), QPoint(60, 75), QPoint(100, 35), QPoint(100, 115)})
        EXPECT_TRUE(Marked(onRing.x(), onRing.y())) << onRing.x() << "," << onRing.y() << picture;
    // Every marked pixel must lie within 3.5 of radius 40, which also shows that the first
    // movement's circle, radius 10 from offsets 10 and 3, left nothing behind.
    for (int y = 0; y < kScreen.height(); ++y)
        for (int x = 0; x < kScreen.width(); ++x)
            if (Marked(x, y)) {
                const double distance = std::hypot(x - 100, y - 75);
                EXPECT_NEAR(distance, 40, 3.5) << x << "," << y << picture;
            }
    // Saved held the snapshot the circle was redrawn over while the mouse moved.
    EXPECT_TRUE(AllSilver(Overlay->Saved())) << "the circle's snapshot is cleared at release";
    ExpectCleanMarksAndShape();
}

TEST_F(Annotation, PuttingAwayKeepsTheMarksInSavedUntilShownOrPressedAgain) {
    std::vector<bool> reported;
    // Records each change of visibility the overlay reports, in order.
    Overlay->OnMarksVisibleChanged = [&](bool visible) { reported.push_back(visible); };
    Drag({{20, 20}, {120, 90}});
    const QImage marks = Overlay->Marks().copy();

    Overlay->SetMarksVisible(false);
    EXPECT_FALSE(Overlay->MarksVisible());
    EXPECT_TRUE(AllSilver(Overlay->Marks()));
    // Put away, the marks live on in Saved while the shown bitmap is all silver.
    EXPECT_TRUE(Overlay->Saved() == marks);
    EXPECT_TRUE(SurfaceWindow->Shape().isEmpty());
    // Putting away marks already put away must not report again.
    Overlay->SetMarksVisible(false);
    EXPECT_EQ(reported, std::vector<bool>{false}) << "an unchanged visibility reports nothing";

    Overlay->SetMarksVisible(true);
    EXPECT_TRUE(Overlay->Marks() == marks);
    ExpectCleanMarksAndShape();

    // Clearing while put away empties only what is shown; a press brings the rest back.
    Overlay->SetMarksVisible(false);
    // The shown bitmap is already silver; Saved, holding the put-away line, is left alone.
    Overlay->ClearMarks();
    EXPECT_TRUE(Overlay->Saved() == marks);
    // A press while the marks are put away brings them back before drawing, which adds the reports
    // false at 515 and then true to the earlier false and true.
    Click({10, 140});
    EXPECT_TRUE(Overlay->MarksVisible());
    // (70,55) lies on the line from (20,20) to (120,90): 50 of 100 across, y = 20 + 0.5 × 70 = 55.
    EXPECT_TRUE(Marked(70, 55)) << "the line came back";
    EXPECT_TRUE(Marked(10, 140)) << "the press drew its dot";
    EXPECT_EQ(reported, (std::vector<bool>{false, true, false, true}));
    ExpectCleanMarksAndShape();

    // With the marks shown, clearing empties the bitmap and the surface's shape.
    Overlay->ClearMarks();
    EXPECT_TRUE(AllSilver(Overlay->Marks()));
    EXPECT_TRUE(SurfaceWindow->Shape().isEmpty());
}

TEST_F(Annotation, UndoAndRedoStepThroughWhatTheTeacherDrewAndErased) {
    const QImage none = Overlay->Marks().copy();
    Overlay->SetTool(TMarkTool::mtPencil);
    Drag({{10, 10}, {60, 10}});
    const QImage stroke = Overlay->Marks().copy();
    Overlay->SetTool(TMarkTool::mtCircle);
    Drag({{100, 80}, {120, 80}});
    const QImage circle = Overlay->Marks().copy();
    Overlay->SetTool(TMarkTool::mtRubber);
    // The rubber drag at (170,20)–(180,20) touches no mark, and the step table shows it adds no
    // undo step.
    Drag({{170, 20}, {180, 20}});
    ASSERT_TRUE(Overlay->Marks() == circle) << "the rubber found nothing to erase";
    // Erases part of the stroke along y 10 between x 25 and 35, so this step changes the marks.
    Drag({{25, 10}, {35, 10}});
    const QImage rubbed = Overlay->Marks().copy();
    ASSERT_FALSE(rubbed == circle);
    Overlay->EraseMarks();
    const QImage erased = Overlay->Marks().copy();

    // Undo and redo in turn; the first step undoes EraseMarks, and the repeated steps at each end
    // check that undoing past the start or redoing past the end leaves the marks as they are.
    const struct {
        bool Undo;
        const QImage& Marks;
        const char* Name;
    } steps[] = {
        {true, rubbed, "the clear undone"},
        {true, circle, "the rubber undone"},
        {true, stroke, "the circle undone (the rubber that erased nothing was no step)"},
        {true, none, "the stroke undone"},
        {true, none, "nothing left to undo"},
        {false, stroke, "the stroke redone"},
        {false, circle, "the circle redone"},
        {false, rubbed, "the rubber redone"},
        {false, erased, "the clear redone"},
        {false, erased, "nothing left to redo"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Undo ? Overlay->UndoMarks() : Overlay->RedoMarks();
        EXPECT_TRUE(Overlay->Marks() == step.Marks) << Picture(kScreen);
        ExpectCleanMarksAndShape();
    }
}

TEST_F(Annotation, ANewStepOrALessonChangeEndsWhatCanBeRedoneAndPutAwayMarksStayPutAway) {
    Drag({{10, 10}, {60, 10}});
    const QImage first = Overlay->Marks().copy();
    Drag({{10, 50}, {60, 50}});
    // Undoing the second stroke makes it redoable, but the new stroke below ends that.
    Overlay->UndoMarks();
    Drag({{10, 100}, {60, 100}});
    const QImage third = Overlay->Marks().copy();
    // Nothing is left to redo, so the marks stay those of the third stroke.
    Overlay->RedoMarks();
    EXPECT_TRUE(Overlay->Marks() == third) << "the undone stroke came back after a new one";
    Overlay->UndoMarks();
    EXPECT_TRUE(Overlay->Marks() == first);

    // Put away, the marks are out of reach of undo and redo, and come back as they were.
    Overlay->RedoMarks();
    // Redo brought back the third stroke, which is now put away.
    Overlay->SetMarksVisible(false);
    // Undo while put away changes nothing: the marks come back below exactly as they were.
    Overlay->UndoMarks();
    EXPECT_TRUE(MarkedRegion().isEmpty());
    Overlay->SetMarksVisible(true);
    EXPECT_TRUE(Overlay->Marks() == third);

    // Clearing the shown marks also leaves nothing to undo, so the undo and redo below change
    // nothing.
    Overlay->ClearMarks();
    EXPECT_FALSE(Overlay->History().CanUndo());
    Overlay->UndoMarks();
    Overlay->RedoMarks();
    EXPECT_TRUE(MarkedRegion().isEmpty());
}

TEST_F(Annotation, APenMovementPaintsAndShapesOnlyItsSegment) {
    // The union of every rectangle the surface has painted so far.
    const auto painted = [this] {
        QRegion region;
        for (const QRect& rect : SurfaceWindow->Painted)
            region += rect;
        return region;
    };
    Window->OnMouse(platform::MouseAction::Press, {40, 40});
    Window->OnMouse(platform::MouseAction::Move, {60, 50});
    Window->OnMouse(platform::MouseAction::Move, {65, 52});
    // Painting waits for the event loop, so the two moves are not shown yet.
    EXPECT_TRUE(SurfaceWindow->Painted.empty()) << "shown once the input at hand is handled";
    // The first segment (40,40)-(60,50) grown by 5 spans x 35..65 and y 35..55, 31 by 21; the
    // second (60,50)-(65,52) spans x 55..70 and y 45..57, 16 by 13.
    QCoreApplication::processEvents();
    // Movements that arrived together are shown together: each segment's bounding box grown
    // by the pen width (5).
    EXPECT_EQ(painted(), QRegion(35, 35, 31, 21) + QRegion(55, 45, 16, 13));
    EXPECT_EQ(SurfaceWindow->Shape(), MarkedRegion());

    // A later movement shows only its own segment.
    SurfaceWindow->Painted.clear();
    // The segment (65,52)-(70,52) grown by 5 spans x 60..75 and y 47..57: 16 by 11 at (60,47).
    Window->OnMouse(platform::MouseAction::Move, {70, 52});
    QCoreApplication::processEvents();
    EXPECT_EQ(painted(), QRegion(60, 47, 16, 11));
    EXPECT_EQ(SurfaceWindow->Shape(), MarkedRegion());

    // The release redraws the surface once, over all the marks, the movement not shown yet
    // among them.
    Window->OnMouse(platform::MouseAction::Move, {75, 40});
    // Cleared after the move, so only what follows the release is recorded; the move's own
    // painting has not run yet.
    SurfaceWindow->Painted.clear();
    Window->OnMouse(platform::MouseAction::Release, {75, 40});
    QCoreApplication::processEvents();
    // A single rectangle, the bounding box of all the marks.
    EXPECT_EQ(SurfaceWindow->Painted, std::vector<QRect>{MarkedRegion().boundingRect()});
    ExpectCleanMarksAndShape();
}

TEST_F(Annotation, TheSurfaceForwardsItsMouseToTheOverlayOnlyWhenAsked) {
    const auto dragOnSurface = [this] {
        SurfaceWindow->OnMouse(platform::MouseAction::Press, {50, 50});
        SurfaceWindow->OnMouse(platform::MouseAction::Move, {80, 50});
        SurfaceWindow->OnMouse(platform::MouseAction::Release, {80, 50});
    };
    // A dot at (50,50) so the drag on the surface later starts on a drawn pixel.
    Click({50, 50});

    dragOnSurface();
    EXPECT_FALSE(Marked(65, 50)) << "forwarding is off at creation";

    // The tool cursor is set before forwarding is turned on and shows on the surface once it is.
    Overlay->SetToolCursor(QCursor(Qt::CrossCursor));
    Overlay->SetForwardMouse(true);
    EXPECT_EQ(SurfaceWindow->Cursor().shape(), Qt::CrossCursor);
    dragOnSurface();
    EXPECT_TRUE(Marked(65, 50)) << "the stroke started on a drawn pixel went on";
    // After the forwarded release no stroke is left in progress.
    EXPECT_FALSE(Overlay->Marking());
    ExpectCleanMarksAndShape();

    Overlay->SetForwardMouse(false);
    // Turning forwarding off gives the surface the arrow cursor again.
    EXPECT_EQ(SurfaceWindow->Cursor().shape(), Qt::ArrowCursor);
}

// Where the display has more pixels than the user interface, the pen and the rubber are as
// many times wider, so the marks look as they do on an unscaled screen.
TEST(AnnotationScaled, PenAndRubberGrowWithTheDisplaysScale) {
    // Pen 5 and rubber 16 times the scale, with 5 × 1.5 = 7.5 taken as 8; the cursor factor is
    // whole, 2 at both 1.5 and 2.
    const struct {
        qreal Scale;
        int Pen;
        int Rubber;
        int Cursor;
    } cases[] = {{1, 5, 16, 1}, {1.5, 8, 24, 2}, {2, 10, 32, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scale);
        auto window = std::make_unique<platform::NullMarkWindow>();
        const platform::NullMarkWindow& shown = *window;
        // The overlay lives on the stack for one iteration and owns the window `shown` refers to.
        TfrmTrans overlay(kScreen, std::move(window), c.Scale);

        // The tool cursors too, whole times larger so that they stay sharp.
        QBitmap picture(16, 16);
        picture.fill(Qt::color1);
        overlay.SetToolCursor(QCursor(picture, picture, 3, 4));
        EXPECT_EQ(shown.Cursor().bitmap().size(), QSize(16, 16) * c.Cursor);
        EXPECT_EQ(shown.Cursor().hotSpot(), QPoint(3, 4) * c.Cursor);

        // Counts the pixels of `area` whose marked state equals `marked`.
        const auto count = [&](const QRect& area, bool marked) {
            int pixels = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    pixels += (overlay.Marks().pixel(x, y) != kNoMark) == marked;
            return pixels;
        };
        const auto drag = [&](QPoint from, QPoint to) {
            // Calls the overlay's mouse handlers directly instead of going through its window.
            overlay.MarkMouseDown(from);
            overlay.MarkMouseMove(to);
            overlay.MarkMouseUp(to);
        };
        drag({20, 20}, {180, 20});
        // Column x 100 over rows 0..39 crosses the stroke along y 20, so its marked count is the
        // pen width in device pixels.
        EXPECT_EQ(count(QRect(100, 0, 1, 40), true), c.Pen);

        // A wide stroke makes a block; one rubber position erases one square from it.
        overlay.SetPenWidth(60);
        // The count area below, 60 by 40 around (100,100), lies inside this block at every scale
        // and holds the whole rubber square, at most 32 on a side.
        drag({40, 100}, {160, 100});
        overlay.SetTool(TMarkTool::mtRubber);
        // The press erases nothing, so the move to the same point is the one rubber position.
        drag({100, 100}, {100, 100});
        EXPECT_EQ(count(QRect(70, 80, 60, 40), false), c.Rubber * c.Rubber);
    }
}

TEST(AnnotationInPlayer, TheShortcutsChooseTheToolsAndNextClearsTheMarks) {
    TempFolder folder;
    // A folder for the player's temporary files, passed with a trailing slash.
    std::filesystem::create_directory(folder.Path() / "temp");
    // Two pictures, so PageDown below has a next lesson to go to.
    TfrmZRPlay window(
        TPlayerSetup{BuildBundle(folder.Path().string(),
                                 {Picture("a.bmp", Qt::blue), Picture("b.bmp", Qt::blue)}),
                     (folder.Path() / "temp").string() + "/", TestControls()});
    window.show();
    TfrmTrans& overlay = window.Overlay();
    TToolbarActions& toolbar = window.Toolbar();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    };
    EXPECT_FALSE(overlay.Window().IsShown()) << "no tool yet: the overlay takes no input";

    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(overlay.Tool(), TMarkTool::mtCircle);
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(overlay.Window().IsShown());
    EXPECT_EQ(overlay.Tool(), TMarkTool::mtPencil);
    // Choosing the pen also makes the drawing surface forward its mouse to the overlay.
    EXPECT_TRUE(window.DrawingSurface().ForwardMouse());
    overlay.MarkMouseDown({10, 10});
    overlay.MarkMouseMove({40, 10});
    overlay.MarkMouseUp({40, 10});
    const QImage marks = overlay.Marks().copy();
    ASSERT_EQ(marks.pixel(25, 10), 0xFFFF0000u) << "the initial pen is red";

    // Ctrl+V toggles whether the marks are shown, and the toolbar's atVisible check follows it.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(overlay.MarksVisible());
    EXPECT_FALSE(toolbar.atVisible->isChecked());
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(overlay.Marks() == marks);
    EXPECT_TRUE(toolbar.atVisible->isChecked());

    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(overlay.Tool(), TMarkTool::mtRubber);
    // Ctrl+Z leaves the tools: the overlay is hidden but its marks are kept.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(overlay.Window().IsShown());
    EXPECT_TRUE(overlay.Marks() == marks) << "the marks stay in control mode";

    // Going to the next lesson clears the marks, so no marked run is left.
    press(Qt::Key_PageDown, {});
    EXPECT_EQ(MarkedRuns(overlay.Marks(), overlay.Marks().rect()).size(), 0u);
}

}  // namespace
}  // namespace kel::test
