#include "KeyCard.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "KeyTable.h"
#include "ToolButton.h"
#include "UnitToolbar.h"

namespace kel {

namespace {

// Rows beyond this go into a second column.
constexpr int kRowsInOneColumn = 12;
// The letters' height against the screen's at most, and the least they shrink to.
constexpr int kScreenLinesOfText = 30;
constexpr int kSmallestPixels = 12;
// At most this much of the screen's height.
constexpr double kShareOfScreen = 0.95;
const QColor kKeyColour(0xff, 0xd8, 0x40);

QString KeyName(const TKeyBinding& binding) {
    const Qt::KeyboardModifiers modifiers =
        binding.CtrlNeeded ? Qt::ControlModifier : Qt::NoModifier;
    return QKeySequence(QKeyCombination(modifiers, binding.Key)).toString(QKeySequence::NativeText);
}

// A hint names its keys in brackets at its end; the card names them in a column of their own.
QString WithoutKeys(const QString& hint) {
    static const QRegularExpression keys(R"(\s*\([^()]*\)\s*$)");
    return QString(hint).remove(keys).trimmed();
}

// The keys a hint names in brackets at its end.
QString KeysIn(const QString& hint) {
    static const QRegularExpression keys(R"(\(([^()]*)\)\s*$)");
    return keys.match(hint).captured(1).trimmed();
}

// What a button does whose action has no hint of its own.
QString Does(const TfrmToolbar& toolbar, const TAction& action) {
    if (&action == toolbar.atHelp)
        return QCoreApplication::translate("TKeyCard", "打开帮助");
    if (&action == toolbar.atAbout)
        return QCoreApplication::translate("TKeyCard", "关于播放器");
    return WithoutKeys(action.toolTip());
}

QFont Pixels(QFont font, int pixels, bool bold = false) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* Label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

std::vector<TKeyCardRow> KeyCardRows(const TfrmToolbar& toolbar) {
    std::map<const TAction*, QStringList> keys;
    std::vector<const TAction*> keysOnly;
    for (const TKeyBinding& binding : KeyTable()) {
        const TAction* action = toolbar.*binding.Action;
        if (!keys.contains(action))
            keysOnly.push_back(action);
        keys[action].append(KeyName(binding));
    }
    // A video is paused by a click on it, not by a key: that row goes with the video's keys.
    keysOnly.insert(std::find(keysOnly.begin(), keysOnly.end(), toolbar.atVideoBack),
                    toolbar.atVideoPause);
    keys[toolbar.atVideoPause].append(KeysIn(toolbar.atVideoPause->toolTip()));
    std::vector<TKeyCardRow> rows;
    for (const TToolButton* button : toolbar.Buttons()) {
        const TAction& action = button->Action();
        rows.push_back({toolbar.imgTools.Image(action.ImageIndex), keys[&action].join(" / "),
                        Does(toolbar, action)});
        std::erase(keysOnly, &action);
    }
    for (const TAction* action : keysOnly)
        rows.push_back({QPixmap(), keys[action].join(" / "), Does(toolbar, *action)});
    return rows;
}

TKeyCard::TKeyCard(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TKeyCard::ShowOver(const TfrmToolbar& toolbar, const QRect& area) {
    const std::vector<TKeyCardRow> rows = KeyCardRows(toolbar);
    // Centred, clear of the toolbar at the screen's right edge, so that it stays seen.
    const int width = area.width() - 2 * toolbar.width();
    // As large as the screen allows: smaller letters only where the card would not fit.
    for (int pixels = area.height() / kScreenLinesOfText;; pixels -= 1) {
        Fill(rows, pixels);
        const QSize size = sizeHint();
        if (pixels <= kSmallestPixels ||
            (size.width() <= width && size.height() <= area.height() * kShareOfScreen))
            break;
    }
    adjustSize();
    move(area.center() - rect().center());
    show();
}

void TKeyCard::Fill(const std::vector<TKeyCardRow>& rows, int pixels) {
    delete FContent;
    FContent = new QWidget(this);
    layout()->addWidget(FContent);
    layout()->setContentsMargins(pixels, pixels, pixels, pixels);

    auto* grid = new QGridLayout(FContent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(pixels / 2);
    grid->setVerticalSpacing(pixels / 4);
    const QColor text = palette().color(QPalette::WindowText);
    const QFont plain = Pixels(font(), pixels);
    const QFont keys = Pixels(font(), pixels, true);
    const int columns = static_cast<int>(rows.size()) > kRowsInOneColumn ? 2 : 1;
    const int perColumn = (static_cast<int>(rows.size()) + columns - 1) / columns;
    // Per column of rows: the button's picture, the keys, what they do, and a gap.
    constexpr int kCells = 4;
    grid->addWidget(Label(QCoreApplication::translate("TKeyCard", "按键和按钮一览"),
                          Pixels(font(), pixels * 3 / 2, true), text, FContent),
                    0, 0, 1, columns * kCells, Qt::AlignHCenter);
    grid->setRowMinimumHeight(1, pixels / 2);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TKeyCardRow& row = rows[i];
        const int at = 2 + i % perColumn;
        const int cell = i / perColumn * kCells;
        if (!row.Picture.isNull()) {
            auto* picture = new QLabel(FContent);
            picture->setPixmap(
                row.Picture.scaledToHeight(pixels * 3 / 2, Qt::SmoothTransformation));
            grid->addWidget(picture, at, cell);
        }
        grid->addWidget(Label(row.Keys, keys, kKeyColour, FContent), at, cell + 1);
        grid->addWidget(Label(row.Does, plain, text, FContent), at, cell + 2);
    }
    if (columns > 1)
        grid->setColumnMinimumWidth(kCells - 1, pixels * 2);
    grid->setRowMinimumHeight(2 + perColumn, pixels / 2);
    grid->addWidget(
        Label(QCoreApplication::translate("TKeyCard", "按 F1 或 Esc 关闭"), plain, text, FContent),
        3 + perColumn, 0, 1, columns * kCells, Qt::AlignHCenter);
}

}  // namespace kel
