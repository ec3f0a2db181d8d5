/*
 * Builds the About dialog at a fixed 480×300 size, with every widget placed at absolute
 * coordinates: a banner painted in code, four translated lines of text, a grey rule and two
 * buttons. The author memo sits at y 300, just below the visible area. btnAuthorClick switches the
 * height between 300 and 400 to uncover or cover it. The constructor hides the button that calls
 * it.
 */
#include "UnitAbout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>

#include "GeneralErrorReport.h"
#include "Screen.h"

namespace kel {

namespace {

constexpr int kClientWidth = 480;
constexpr int kClientHeight = 300;
constexpr int kAuthorHeight = 400;
const QColor kButtonFace(212, 208, 200);

// The product's banner: a blue field with the logo, a ring of light around a play mark, and
// the product's name.
QPixmap BannerPicture() {
    // The banner is drawn at the dialog's width and 100 pixels high, the same rectangle that
    // Image1 is given.
    QImage picture(kClientWidth, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kClientWidth, 100);
    sky.setColorAt(0, QColor(18, 64, 140));
    sky.setColorAt(1, QColor(64, 150, 214));
    painter.fillRect(picture.rect(), sky);

    painter.setPen(QPen(QColor(255, 214, 80), 5));
    painter.setBrush(Qt::NoBrush);
    // A ring of radius 30 centred at (60, 50); the play triangle sits inside it, from x 50 to 76.
    painter.drawEllipse(QPointF(60, 50), 30, 30);
    QPainterPath play;
    play.moveTo(50, 34);
    play.lineTo(76, 50);
    play.lineTo(50, 66);
    play.closeSubpath();
    painter.fillPath(play, Qt::white);

    QFont title(QString::fromUtf8("黑体"));
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(110, 14, 360, 44), Qt::AlignLeft | Qt::AlignVCenter, "Lumivo");
    QFont subtitle(QString::fromUtf8("宋体"));
    subtitle.setPixelSize(16);
    painter.setFont(subtitle);
    painter.drawText(QRect(112, 58, 360, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("TfrmAbout", "Korvat教育 多媒体教学软件"));
    painter.end();
    return QPixmap::fromImage(picture);
}

QLabel* TextAt(const char* text, int left, int top, QWidget* parent) {
    // The text is translated here, so callers must mark it with QT_TRANSLATE_NOOP in the same
    // "TfrmAbout" context for the translation tools to find it.
    auto* label = new QLabel(QCoreApplication::translate("TfrmAbout", text), parent);
    label->move(left, top);
    return label;
}

QPushButton* ButtonAt(const char* caption, int left, int top, QWidget* parent) {
    auto* button = new QPushButton(QCoreApplication::translate("TfrmAbout", caption), parent);
    button->setGeometry(left, top, 75, 23);
    return button;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Image1(new QLabel(this)),
      Label1(TextAt(
          QT_TRANSLATE_NOOP("TfrmAbout",
                            "Korvat教育Lumivo多媒体教学软件   Lumivo Multimedia Teaching Software"),
          40, 130, this)),
      Label2(TextAt(QT_TRANSLATE_NOOP("TfrmAbout", "版本 v4.0"), 40, 154, this)),
      Label3(TextAt(QT_TRANSLATE_NOOP("TfrmAbout", "播放课件包中的动画、视频、图片、网页和文档，"),
                    40, 178, this)),
      Label4(TextAt(QT_TRANSLATE_NOOP("TfrmAbout", "并提供屏幕标注和电子板书等课堂工具。"), 40, 202,
                    this)),
      Bevel1(new QWidget(this)),
      btnAuthor(ButtonAt(QT_TRANSLATE_NOOP("TfrmAbout", "制作群"), 270, 263, this)),
      btnOK(ButtonAt(QT_TRANSLATE_NOOP("TfrmAbout", "确定"), 365, 263, this)),
      moAuthor(new QPlainTextEdit(this)) {
    QFont font(QString::fromUtf8("宋体"));
    font.setPixelSize(12);
    setFont(font);
    // The dialog's 12-pixel font reaches the labels before they size to their text.
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->adjustSize();
    QPalette face = palette();
    face.setColor(QPalette::Window, kButtonFace);
    setPalette(face);
    setAutoFillBackground(true);
    // The dialog has a fixed size, so the hand-placed coordinates hold.
    setFixedSize(kClientWidth, kClientHeight);
    // Centred on the screen, placed here: Qt would centre it over the owner with a guessed frame.
    if (const QRect screen = platform::PlayerScreenGeometry(); !screen.isEmpty()) {
        // This runs only when a screen geometry is known; otherwise Qt places the dialog.
        QRect centred = rect();
        centred.moveCenter(screen.center());
        setGeometry(centred);
    }

    Image1->setGeometry(0, 0, kClientWidth, 100);
    Image1->setPixmap(BannerPicture());
    Bevel1->setGeometry(40, 248, 400, 1);
    QPalette rule = Bevel1->palette();
    rule.setColor(QPalette::Window, QColor(128, 128, 128));
    Bevel1->setPalette(rule);
    Bevel1->setAutoFillBackground(true);
    btnAuthor->hide();
    // Enter activates OK.
    btnOK->setDefault(true);
    // The memo runs from y 300 to 385: hidden at the 300 height, fully shown at 400.
    moAuthor->setGeometry(40, 300, 400, 85);
    moAuthor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAuthor, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnAuthorClick(); }); });
    FormCreate();
}

void TfrmAbout::FormCreate() {
    setWindowTitle(QCoreApplication::translate("TfrmAbout", "关于 %1").arg(ApplicationTitleText()));
}

void TfrmAbout::btnAuthorClick() {
    // A dialog at 400 returns to 300; any other height grows to 400.
    setFixedSize(kClientWidth, height() == kAuthorHeight ? kClientHeight : kAuthorHeight);
}

}  // namespace kel
