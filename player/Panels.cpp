/*
 * Draws and drives the player window's plain surfaces. TPanel fills itself with its colour through
 * the palette and repaints whenever its caption or notice is set: the caption is centred, and the
 * notice sits below it in smaller red type. Its press and release handlers together turn one left
 * click on the bare panel into a single OnClick call. TImageView holds one QImage, loads it only
 * from a .BMP or .JPG chosen by extension, and paints it scaled and centred.
 */
#include "Panels.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ContentType.h"
#include "Error.h"

namespace kel {

TPanel::TPanel(const QColor& color, QWidget* parent) : QWidget(parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TPanel::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TPanel::SetNotice(const QString& notice) {
    FNotice = notice;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FCaption.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, FCaption);
    }
    if (!FNotice.isEmpty()) {
        QFont small = font();
        // The notice's type grows with the panel: a 32nd of its height, never under 12 pixels. A
        // 768-pixel-high panel gets 24-pixel type; one 300 high gets 12 rather than 9.
        small.setPixelSize(std::max(12, height() / 32));
        painter.setFont(small);
        painter.setPen(QColor(0xB0, 0, 0));
        // Below the caption, across the middle of the panel.
        const QRect area(width() / 8, height() / 2 + height() / 12, width() * 3 / 4,
                         height() / 2 - height() / 12);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FNotice);
    }
}

// A press that a child control leaves unhandled comes on to the panel; it is not the panel's.
bool TPanel::OnBarePanel(const QMouseEvent& event) const {
    const QPoint point = event.position().toPoint();
    // A point over any child control counts as off the bare panel, so a click on a control inside
    // the panel never fires OnClick.
    return rect().contains(point) && !childAt(point);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    // The press is taken only when a handler is set, so without OnClick every press goes on to
    // QWidget. A press that is not taken leaves FPressed false, so the release after it is passed
    // on too.
    FPressed = OnClick && event->button() == Qt::LeftButton && OnBarePanel(*event);
    if (!FPressed)
        QWidget::mousePressEvent(event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !FPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release must again land on the bare panel, so a press released over a child or outside
    // the panel is no click. OnClick is tested again because it may have been emptied between
    // press and release.
    FPressed = false;
    if (OnBarePanel(*event) && OnClick)
        OnClick();
}

TImageView::TImageView(QWidget* parent) : QWidget(parent) {}

void TImageView::SetPicture(const QImage& picture) {
    FPicture = picture;
    update();
}

void TImageView::LoadPicture(const std::string& file) {
    const std::string extension = FileExtension(file);
    // Only these two extensions map to a format. Any other extension, or none, throws before the
    // file is opened.
    const char* format = extension == ".BMP" ? "bmp" : extension == ".JPG" ? "jpg" : nullptr;
    if (!format)
        throw Error("Unknown picture file extension (" +
                    QString::fromStdString(extension).toLower().toStdString() + ")");
    QImageReader reader(QString::fromStdString(file), format);
    // With detection off, the reader decodes only in the format of the extension, so a JPEG named
    // .BMP fails here instead of loading.
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.isNull())
        throw Error("Cannot load the picture " + file + ": " + reader.errorString().toStdString());
    SetPicture(picture);
}

void TImageView::paintEvent(QPaintEvent*) {
    if (FPicture.isNull())
        return;
    // Example: a 400×300 picture in an 800×800 view scales to 800×600 and is centred, which leaves
    // 100-pixel bands above and below it.
    QSize fitted = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FPicture);
}

}  // namespace kel
