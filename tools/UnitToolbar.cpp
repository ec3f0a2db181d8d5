/*
 * Builds the annotation toolbar: a fixed-size panel of twelve buttons bound to actions, plus a
 * popup menu of pen colours and widths. It passes the chosen mode, tool, colour and width to the
 * overlay given by SetOverlay. The toolbar moves between a full placement at the right edge of the
 * player screen and a thin strip. A mouse move over any panel shows it, and a half-second timer
 * hides it once the mouse has entered and left and no menu is open. A native client-message filter
 * sends mark-mouse messages to WMMarkMouse, which calls the overlay's mouse handlers.
 */
#include "UnitToolbar.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <functional>

#include "GeneralErrorReport.h"
#include "Screen.h"
#include "ScreenCursors.h"
#include "SkinPopupMenu.h"
#include "ToolButton.h"
#include "ToolbarPictures.h"

namespace kel {

namespace {

constexpr int kPanelWidth = 45;
constexpr int kPanelHeight = 461;
constexpr int kStripWidth = 3;
constexpr int kCheckMouseLeaveMs = 500;
constexpr int kActiveImageOffset = 7;
constexpr int kMarksShownImage = 15;
constexpr int kMarksPutAwayImage = 8;

// A panel of the button face or a picture stretched over it, which reports mouse movement and
// opens its context menu, if it has one, on a right click (or passes the click to its parent).
class TMousePanel : public QWidget {
  public:
    // Mouse tracking makes mouseMoveEvent fire with no button pressed, which lets hovering over
    // the strip bring the toolbar out.
    TMousePanel(QWidget* parent, std::function<void()> onMouseMove)
        : QWidget(parent), FOnMouseMove(std::move(onMouseMove)) {
        setMouseTracking(true);
    }

    QImage Picture;
    QMenu* PopupMenu = nullptr;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The background panel has no picture and is filled with the button face colour; Image2
        // stretches PanelPicture over the whole panel.
        if (Picture.isNull())
            painter.fillRect(rect(), QColor(kButtonFace));
        else
            painter.drawImage(rect(), Picture);
    }
    void mouseMoveEvent(QMouseEvent*) override { FOnMouseMove(); }
    // Without a menu the event is ignored, so Qt passes it to the parent widget, up to pnlControl,
    // whose menu is set by the mode.
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (PopupMenu)
            PopupMenu->popup(event->globalPos());
        else
            event->ignore();
    }

  private:
    std::function<void()> FOnMouseMove;
};

}  // namespace

// Example: for a screen (0,0,1920,1080) and a 45x461 window, shown gives (1875, 309) and hidden
// gives (1917, 309), which leaves a 3-pixel strip on screen.
QPoint ToolbarPlacement(const QRect& screen, QSize window, bool shown) {
    return screen.topLeft() + QPoint(screen.width() - (shown ? window.width() : kStripWidth),
                                     (screen.height() - window.height()) / 2);
}

// Hands the filter the atom, the toolbar's native window id and a handler that runs WMMarkMouse
// under RunGuarded.
TMarkMouseFilter::TMarkMouseFilter(TfrmToolbar& toolbar, uint32_t atom)
    : ClientMessageFilter(
          atom, [&toolbar] { return static_cast<uint64_t>(toolbar.internalWinId()); },
          [&toolbar](uint32_t wparam) { RunGuarded([&] { toolbar.WMMarkMouse(wparam); }); }) {}

// The window is placed and stacked by the program, past the window manager: a manager keeps a
// window it manages at least partly on the screen (openbox a tenth of its width, more than the
// strip) and lifts a focused full-screen window above "always on top" ones, so the annotation's
// restacking is what keeps the toolbar above the player window.
TfrmToolbar::TfrmToolbar()
    : TSkinForm(QColor(kButtonFace), Qt::Tool | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus |
                                         Qt::X11BypassWindowManagerHint),
      TToolbarActions(this),
      imgTools(ToolImages()),
      imgTools2(DisabledToolImages()),
      imglstColor(MarkItemImages(MarkColors)),
      FModeAction(atControl) {
    // Registers the three tool cursors so that ToolMode can later look them up with ScreenCursor.
    RegisterScreenCursor(crPen, CursorResource("PEN1"));
    RegisterScreenCursor(crRubber, CursorResource("RUBBER"));
    RegisterScreenCursor(crCircle, CursorResource("CIRCLE"));
    platform::KeepWindowsOffTaskbar();

    setWindowTitle(QCoreApplication::translate("TfrmToolbar", "工具栏"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window never takes the focus, so its hints must show without it.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The menu is built before the layout because BuildLayout gives pmDrawMark to the pencil and
    // circle buttons; the fixed size comes from pnlControl, which BuildLayout creates.
    BuildMarkMenu();
    BuildLayout();
    setFixedSize(pnlControl->size());
    BindActions();

    tmrCheckMouseLeave = new QTimer(this);
    tmrCheckMouseLeave->setInterval(kCheckMouseLeaveMs);
    connect(tmrCheckMouseLeave, &QTimer::timeout, this,
            [this] { RunGuarded([this] { tmrCheckMouseLeaveTimer(); }); });

    FMarkMouseFilter =
        std::make_unique<TMarkMouseFilter>(*this, platform::InternAtom(kMarkMouseAtomName));
    // Installed on the application, so the filter sees native events of every window, not only the
    // toolbar's.
    QCoreApplication::instance()->installNativeEventFilter(FMarkMouseFilter.get());
}

TfrmToolbar::~TfrmToolbar() = default;

void TfrmToolbar::BuildLayout() {
    auto moved = [this] { RunGuarded([this] { tbControlMouseMove(); }); };
    auto* panel = new TMousePanel(this, moved);
    panel->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    pnlControl = panel;
    auto* picture = new TMousePanel(pnlControl, moved);
    picture->Picture = PanelPicture();
    picture->setGeometry(pnlControl->rect());
    Image2 = picture;
    ToolBar1 = new TMousePanel(pnlControl, moved);
    ToolBar1->setGeometry(3, 3, TToolButton::kWidth, 12 * TToolButton::kHeight);

    const struct {
        TAction* Action;
        const char* Hint;
    } buttons[] = {
        {atPrevious, QT_TRANSLATE_NOOP("TfrmToolbar", "播放上一个 (PageUp)")},
        {atNext, QT_TRANSLATE_NOOP("TfrmToolbar", "播放下一个 (PageDown)")},
        {atWriting, QT_TRANSLATE_NOOP("TfrmToolbar", "显示/隐藏电子板书  (Ctrl + W)")},
        {atControl, QT_TRANSLATE_NOOP("TfrmToolbar", "屏幕控制  (Ctrl + Z)")},
        {atPencil, QT_TRANSLATE_NOOP("TfrmToolbar", "画笔工具  (Ctrl + X)")},
        {atCircle, ""},
        {atRubber, QT_TRANSLATE_NOOP("TfrmToolbar", "橡皮擦工具  (Ctrl + R)")},
        {atClear, ""},
        {atVisible, QT_TRANSLATE_NOOP("TfrmToolbar", "显示/隐藏标注  (Ctrl + V)")},
        {atHelp, ""},
        {atAbout, ""},
        {atExit, ""},
    };
    // Buttons are stacked top to bottom in array order, each one kHeight below the last, so the
    // indices below depend on this order: 0 previous, 4 pencil, 5 circle.
    for (const auto& button : buttons) {
        auto* widget =
            new TToolButton(*button.Action, QCoreApplication::translate("TfrmToolbar", button.Hint),
                            imgTools, imgTools2, ToolBar1);
        widget->move(0, static_cast<int>(FButtons.size()) * TToolButton::kHeight);
        FButtons.append(widget);
    }
    tbPrevious = FButtons[0];
    btnPencil = FButtons[4];
    btnCircle = FButtons[5];
    btnPencil->PopupMenu = pmDrawMark;
    btnCircle->PopupMenu = pmDrawMark;
}

void TfrmToolbar::BuildMarkMenu() {
    pmDrawMark = new TSkinPopupMenu(imglstColor, this);
    // While FMenuOpen is set, the leave timer does not hide the toolbar.
    pmDrawMark->OnPopup = [this] { FMenuOpen = true; };
    pmDrawMark->OnChange = [this] { FMenuOpen = false; };
    // Closed without a choice the menu is no longer open either; otherwise the toolbar would
    // stay out until the next choice.
    pmDrawMark->OnClose = [this] { FMenuOpen = false; };

    struct TItem {
        QAction*& Item;
        const char* Caption;
        int Tag;
        int Image;
        void (TfrmToolbar::*Click)(const QAction&);
    };
    // Each group makes its items mutually exclusive. Every item stores its Tag as data, which the
    // click handler reads back, and its QAction is written into the referenced member.
    auto addGroup = [this](TSkinPopupMenu& menu, std::initializer_list<TItem> items) {
        auto* group = new QActionGroup(&menu);
        for (const TItem& item : items) {
            QAction* action =
                menu.addAction(QCoreApplication::translate("TfrmToolbar", item.Caption));
            action->setCheckable(true);
            action->setData(item.Tag);
            menu.SetItemImage(action, item.Image);
            group->addAction(action);
            // The member-function pointer is captured by value because the item list it comes from
            // is gone once addGroup returns.
            connect(action, &QAction::triggered, this, [this, action, click = item.Click] {
                RunGuarded([&] { (this->*click)(*action); });
            });
            item.Item = action;
        }
    };

    TSkinPopupMenu* colors =
        pmDrawMark->AddSubmenu(QCoreApplication::translate("TfrmToolbar", "颜色"));
    miSelectColor = colors->menuAction();
    addGroup(
        *colors,
        {
            {white, QT_TRANSLATE_NOOP("TfrmToolbar", "白色"), 15, 15, &TfrmToolbar::blackClick},
            {yellow, QT_TRANSLATE_NOOP("TfrmToolbar", "黄色"), 11, 11, &TfrmToolbar::blackClick},
            {red, QT_TRANSLATE_NOOP("TfrmToolbar", "红色"), 9, 9, &TfrmToolbar::blackClick},
            {green, QT_TRANSLATE_NOOP("TfrmToolbar", "绿色"), 2, 2, &TfrmToolbar::blackClick},
            {blue, QT_TRANSLATE_NOOP("TfrmToolbar", "蓝色"), 12, 12, &TfrmToolbar::blackClick},
            {black, QT_TRANSLATE_NOOP("TfrmToolbar", "黑色"), 0, 0, &TfrmToolbar::blackClick},
        });
    // Only the check marks are set here; setChecked does not emit triggered, so the overlay is not
    // told.
    red->setChecked(true);
    N1 = pmDrawMark->addSeparator();
    TSkinPopupMenu* widths =
        pmDrawMark->AddSubmenu(QCoreApplication::translate("TfrmToolbar", "线宽"));
    miSelectWidth = widths->menuAction();
    addGroup(*widths, {
                          {miPen1, "2", 2, 17, &TfrmToolbar::miPen2Click},
                          {miPen3, "4", 4, 18, &TfrmToolbar::miPen2Click},
                          {miPen5, "6", 6, 19, &TfrmToolbar::miPen2Click},
                      });
    miPen3->setChecked(true);
}

void TfrmToolbar::BindActions() {
    // Previous notifies before clearing and Next clears before notifying; both remove every mark
    // in a way that cannot be undone.
    atPrevious->OnExecute = [this] {
        Notify(OnPlayPrevious);
        ClearMarks();
    };
    atNext->OnExecute = [this] {
        ClearMarks();
        Notify(OnPlayNext);
    };
    atWriting->OnExecute = [this] { Notify(OnToggleWriting); };
    atControl->OnExecute = [this] { ControlMode(); };
    atPencil->OnExecute = [this] { ToolMode(atPencil, pmDrawMark, TMarkTool::mtPencil, crPen); };
    atCircle->OnExecute = [this] { ToolMode(atCircle, pmDrawMark, TMarkTool::mtCircle, crCircle); };
    atRubber->OnExecute = [this] { ToolMode(atRubber, nullptr, TMarkTool::mtRubber, crRubber); };
    // Clear goes through EraseMarks, which, unlike ClearMarks, leaves an undoable step.
    atClear->OnExecute = [this] {
        if (FOverlay)
            FOverlay->EraseMarks();
    };
    // The button itself is updated through OnMarksVisibleChanged, not here.
    atVisible->OnExecute = [this] {
        if (FOverlay)
            FOverlay->SetMarksVisible(!FOverlay->MarksVisible());
    };
    atExit->OnExecute = [this] { Notify(OnQuit); };
    atHelp->OnExecute = [this] { Notify(OnShowHelp); };
    atAbout->OnExecute = [this] { Notify(OnShowAbout); };
}

void TfrmToolbar::SetOverlay(TMarkOverlay* overlay) {
    FOverlay = overlay;
    if (!FOverlay)
        return;
    // Calling MarksVisibleChanged at once brings atVisible in step without waiting for the first
    // change.
    FOverlay->OnMarksVisibleChanged = [this](bool visible) { MarksVisibleChanged(visible); };
    MarksVisibleChanged(FOverlay->MarksVisible());
}

void TfrmToolbar::MarksVisibleChanged(bool visible) {
    atVisible->setChecked(visible);
    atVisible->ImageIndex = visible ? kMarksShownImage : kMarksPutAwayImage;
}

void TfrmToolbar::Notify(const TNotify& slot) {
    if (slot)
        slot(this);
}

void TfrmToolbar::ClearMarks() {
    if (FOverlay)
        FOverlay->ClearMarks();
}

void TfrmToolbar::SetModeAction(TAction* action) {
    // Moves kActiveImageOffset from the old mode action's image index to the new one's; choosing
    // the same action again leaves it unchanged. FModeAction starts as atControl.
    FModeAction->ImageIndex -= kActiveImageOffset;
    FModeAction = action;
    FModeAction->ImageIndex += kActiveImageOffset;
}

void TfrmToolbar::ControlMode() {
    SetModeAction(atControl);
    // Control mode has no panel menu and hides the overlay, which otherwise takes the mouse.
    static_cast<TMousePanel*>(pnlControl)->PopupMenu = nullptr;
    if (FOverlay)
        FOverlay->HideOverlay();
    // Override cursors stack, so they are popped until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TfrmToolbar::ToolMode(TAction* action, QMenu* panelMenu, TMarkTool tool, int cursor) {
    SetModeAction(action);
    // The panel menu is set even without an overlay: pencil and circle modes offer colours and
    // widths on a right click, rubber mode offers nothing.
    static_cast<TMousePanel*>(pnlControl)->PopupMenu = panelMenu;
    if (!FOverlay)
        return;
    FOverlay->ShowOverlay();
    FOverlay->SetTool(tool);
    FOverlay->SetToolCursor(ScreenCursor(cursor));
    // Forwarding lets presses on existing marks, which land on the drawing surface, reach the
    // overlay too.
    FOverlay->SetForwardMouse(true);
}

QMenu* TfrmToolbar::PanelPopupMenu() const {
    return static_cast<TMousePanel*>(pnlControl)->PopupMenu;
}

// The item's tag indexes MarkColors. A choice ends the menu, so FMenuOpen is cleared here as well
// as by OnChange.
void TfrmToolbar::blackClick(const QAction& item) {
    if (FOverlay)
        FOverlay->SetPenColor(QColor(MarkColors[item.data().toInt()]));
    FMenuOpen = false;
}

void TfrmToolbar::miPen2Click(const QAction& item) {
    if (FOverlay)
        FOverlay->SetPenWidth(item.data().toInt());
    FMenuOpen = false;
}

void TfrmToolbar::showEvent(QShowEvent* event) {
    TSkinForm::showEvent(event);
    // Only a show requested by the program places the toolbar and starts the leave timer; a
    // spontaneous show does neither.
    if (!event->spontaneous())
        RunGuarded([this] { ShowToolbar(); });
}

void TfrmToolbar::ShowToolbar() {
    move(ToolbarPlacement(platform::PlayerScreenGeometry(), size(), true));
    FToolbarShown = true;
    // The guard matters because starting an active timer would push its next check back.
    if (!tmrCheckMouseLeave->isActive())
        tmrCheckMouseLeave->start();
}

void TfrmToolbar::HideToolbar() {
    move(ToolbarPlacement(platform::PlayerScreenGeometry(), size(), false));
    FToolbarShown = false;
    tmrCheckMouseLeave->stop();
}

void TfrmToolbar::PlaceOnScreen() {
    // Recomputes the position on the current player screen geometry and keeps the shown or hidden
    // state.
    move(ToolbarPlacement(platform::PlayerScreenGeometry(), size(), FToolbarShown));
}

void TfrmToolbar::tbControlMouseMove() {
    // The shown code never resets FMouseEntered, and the leave timer needs it before it hides the
    // toolbar.
    FMouseEntered = true;
    if (!FToolbarShown)
        ShowToolbar();
}

void TfrmToolbar::tmrCheckMouseLeaveTimer() {
    if (!FToolbarShown)
        return;
    // Example: with the cursor outside the frame, no menu open and the mouse entered once, the
    // next 500 ms tick moves the toolbar back to its strip.
    if (!frameGeometry().contains(QCursor::pos()) && !FMenuOpen && FMouseEntered)
        HideToolbar();
}

void TfrmToolbar::WMMarkMouse(uint32_t wparam) {
    if (!FOverlay)
        return;
    const QPoint origin(0, 0);
    // Only button down, button up and move are handled; any other wparam is ignored.
    switch (wparam) {
        case WM_LBUTTONDOWN:
            FOverlay->MarkMouseDown(origin);
            break;
        case WM_LBUTTONUP:
            FOverlay->MarkMouseUp(origin);
            break;
        case WM_MOUSEMOVE:
            FOverlay->MarkMouseMove(origin);
            break;
        default:
            break;
    }
}

}  // namespace kel
