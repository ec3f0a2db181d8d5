/*
 * Builds the writing board: a shaded banner that runs the player's writing-board command when
 * clicked, above a white panel with a single-line border and a lowered bevel that holds a
 * read-only text box. The window is always kBoardHeight tall. Raising and lowering only move it,
 * so that either the whole board or just the banner rows lie above the bottom edge of the player's
 * screen. The notes are kept as a string and put into the text box only while the board is raised.
 * The first show places the board lowered, and later moves of the player go through PlaceOnScreen.
 */
#include "UnitWriting.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "GeneralErrorReport.h"
#include "PlayerCommands.h"
#include "Screen.h"

namespace kel {

namespace {

// The banner's light blue-grey shading, row by row from the top.
const QColor kBannerRows[TfrmWriting::kBannerHeight] = {
    {163, 185, 204}, {163, 185, 204}, {166, 188, 206},
    {171, 191, 208}, {176, 195, 211}, {181, 198, 214},
};

// Single-line border, then a 2-pixel lowered bevel, then a 2-pixel margin of the panel's white.
constexpr int kPanelLine = 1;
constexpr int kPanelBevel = 2;
// 1 + 2 + 2 = 5 pixels lie between the panel's edge and the text box.
constexpr int kPanelInset = kPanelLine + kPanelBevel + 2;

class TBanner : public QWidget {
  public:
    TBanner(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), FOnClick(std::move(onClick)) {
        // One pixel row for each entry of kBannerRows.
        setFixedHeight(TfrmWriting::kBannerHeight);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int row = 0; row < TfrmWriting::kBannerHeight; ++row)
            painter.fillRect(0, row, width(), 1, kBannerRows[row]);
    }
    // A click is a press and a release of the left button over the banner.
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the banner, after the press was dragged off it, does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            FOnClick();
    }

  private:
    std::function<void()> FOnClick;
};

class TBoardPanel : public QWidget {
  public:
    explicit TBoardPanel(QWidget* parent) : QWidget(parent) {
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        setAutoFillBackground(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect();
        painter.setPen(Qt::black);
        // Shrunk by one, because a 1-pixel pen draws the rectangle one pixel wider and taller than
        // its size.
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        // Lowered: shadow along the top and left, highlight along the bottom and right.
        for (int i = kPanelLine; i < kPanelLine + kPanelBevel; ++i) {
            // Rows 1 and 2 from the edge, inside the black line.
            const QRect r = outer.adjusted(i, i, -i - 1, -i - 1);
            painter.setPen(QColor(128, 128, 128));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(Qt::white);
            // These lines start one pixel in, so the corners where shadow and highlight meet keep
            // the grey.
            painter.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight());
            painter.drawLine(r.topRight() + QPoint(0, 1), r.bottomRight());
        }
    }
};

}  // namespace

TfrmWriting::TfrmWriting(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    // Frameless, so the title is never seen; it names the window for tools that list windows.
    setWindowTitle(QCoreApplication::translate("TfrmWriting", "电子板书"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // Only the height matters here; PlaceAtBottom sets the width.
    resize(width(), kBoardHeight);

    imgBanner = new TBanner([this] { imgBannerClick(); }, this);
    Panel1 = new TBoardPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(imgBanner);
    // With stretch 1 the panel takes all the height under the banner: 103 of the 109 pixels.
    column->addWidget(Panel1, 1);

    reWriting = new QPlainTextEdit(Panel1);
    reWriting->setReadOnly(true);
    reWriting->setFrameShape(QFrame::NoFrame);
    QPalette paper = white;
    paper.setColor(QPalette::Base, Qt::white);
    reWriting->setPalette(paper);
    QFont font(QString::fromUtf8("宋体"));
    // The size is in pixels, not points.
    font.setPixelSize(16);
    reWriting->setFont(font);
    reWriting->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long lines wrap instead of scrolling sideways.
    reWriting->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fill = new QVBoxLayout(Panel1);
    // Keeps the text clear of the border and the bevel.
    fill->setContentsMargins(kPanelInset, kPanelInset, kPanelInset, kPanelInset);
    fill->addWidget(reWriting);
}

void TfrmWriting::SetWritingText(const std::string& text) {
    FWritingText = text;
    // A lowered board shows only the banner, so the text box is filled when the board is next
    // raised.
    if (FBoardOpen)
        reWriting->setPlainText(QString::fromStdString(FWritingText));
}

bool TfrmWriting::ToggleBoard() {
    FBoardOpen = !FBoardOpen;
    if (FBoardOpen) {
        PlaceAtBottom(kBoardHeight);
        // The text is reloaded on each raise, so notes set while the board was lowered appear.
        reWriting->setPlainText(QString::fromStdString(FWritingText));
    } else {
        PlaceAtBottom(kBannerHeight);
    }
    return FBoardOpen;
}

QString TfrmWriting::ShownText() const {
    return reWriting->toPlainText();
}

void TfrmWriting::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the board; later shows keep it where it was put.
    if (FPlaced)
        return;
    FPlaced = true;
    // Lowered, which matches FBoardOpen starting false.
    PlaceAtBottom(kBannerHeight);
}

void TfrmWriting::PlaceOnScreen() {
    PlaceAtBottom(FBoardOpen ? kBoardHeight : kBannerHeight);
}

void TfrmWriting::PlaceAtBottom(int visible) {
    const QRect screen = platform::PlayerScreenGeometry();
    // The window keeps its full height and slides down. On a screen with rows 0 to 1079, a lowered
    // board has y = 1074 and rows 1074 to 1079 show the banner; a raised board has y = 971 and all
    // 109 rows show.
    setGeometry(screen.left(), screen.bottom() + 1 - visible, screen.width(), kBoardHeight);
}

void TfrmWriting::imgBannerClick() {
    // Without a player, a click on the banner does nothing.
    if (Player)
        RunGuarded([this] { Player->ToggleWriting(nullptr); });
}

}  // namespace kel
