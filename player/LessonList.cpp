/*
 * Shows the lesson list as a card centred over an area. Its numbered rows are titled by name, or
 * by the problem text when the name is empty. Entries with a problem are greyed, and the
 * last-played one is marked. The list never takes focus: the owner forwards keys to KeyPress,
 * which moves the selection by row, page or end. Enter, or a click on a row, chooses it, and
 * Choose hides the card before reporting the row through OnChoose.
 */
#include "LessonList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kel {

namespace {

// Rows of text the screen's height holds at the list's letter size.
constexpr int kScreenLinesOfText = 24;
const QColor kSelected(0x30, 0x70, 0xd0);
const QColor kUnresolved(0x90, 0x90, 0x90);
const QColor kLastTime(0xff, 0xd8, 0x40);

// The index is zero-based, so row 0 is shown as "1.".
QString RowText(const TEntryTitle& title, int index, bool lastTime) {
    QString text = QStringLiteral("%1.  %2").arg(index + 1).arg(
        QString::fromStdString(title.Name.empty() ? title.Problem : title.Name));
    if (lastTime)
        text += QCoreApplication::translate("TLessonList", "  （上次播放）");
    return text;
}

}  // namespace

TLessonList::TLessonList(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), FRows(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QCoreApplication::translate("TLessonList", "课件列表"), this));
    layout->addWidget(FRows);
    layout->addWidget(new QLabel(
        QCoreApplication::translate("TLessonList", "↑↓ 选择   Enter 播放   Esc 关闭"), this));
    FRows->setFocusPolicy(Qt::NoFocus);
    FRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Selected rows look the same in every state of the window, which is never active.
    QPalette palette = FRows->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, QColor(0x20, 0x28, 0x38));
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Highlight, kSelected);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    FRows->setPalette(palette);
    QObject::connect(FRows, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { Choose(FRows->row(item)); });
}

void TLessonList::ShowOver(const std::vector<TEntryTitle>& titles, int current, int lastTime,
                           const QRect& area) {
    // Letter size follows the area: 1080 pixels high gives 45-pixel letters, with 22-pixel top and
    // bottom margins.
    const int pixels = area.height() / kScreenLinesOfText;
    QFont font = this->font();
    font.setPixelSize(pixels);
    setFont(font);
    layout()->setContentsMargins(pixels, pixels / 2, pixels, pixels / 2);
    FRows->clear();
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        auto* row = new QListWidgetItem(RowText(titles[i], i, i == lastTime), FRows);
        // A problem outranks last-time colouring, though the last-time note stays in the text.
        if (!titles[i].Problem.empty())
            row->setForeground(kUnresolved);
        else if (i == lastTime)
            row->setForeground(kLastTime);
    }
    // Two thirds of the width and five sixths of the height, then centred, so 1920x1080 gives
    // 1280x900.
    setGeometry(QRect(0, 0, area.width() * 2 / 3, area.height() * 5 / 6));
    move(area.center() - rect().center());
    show();
    // Select clamps, so a current of -1 selects the first row.
    Select(current);
}

void TLessonList::KeyPress(const QKeyEvent& key) {
    const int count = FRows->count();
    const int selected = Selected();
    const QRect view = FRows->viewport()->rect();
    // A page: the rows the list shows at once.
    const int page =
        std::max(1, view.height() / std::max(1, FRows->sizeHintForRow(0) + FRows->spacing()));
    switch (key.key()) {
        case Qt::Key_Up:
            Select(selected - 1);
            break;
        case Qt::Key_Down:
            Select(selected + 1);
            break;
        case Qt::Key_PageUp:
            Select(selected - page);
            break;
        case Qt::Key_PageDown:
            Select(selected + page);
            break;
        case Qt::Key_Home:
            Select(0);
            break;
        case Qt::Key_End:
            Select(count - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose(selected);
            break;
        // Only Ctrl+L closes the list; plain L is ignored.
        case Qt::Key_L:
            if (key.modifiers().testFlag(Qt::ControlModifier))
                hide();
            break;
        case Qt::Key_Escape:
            hide();
            break;
        default:
            break;
    }
}

int TLessonList::Selected() const {
    return FRows->currentRow();
}

void TLessonList::Select(int index) {
    // Returns early on an empty list, where the clamp's range would be empty.
    if (FRows->count() == 0)
        return;
    FRows->setCurrentRow(std::clamp(index, 0, FRows->count() - 1));
    FRows->scrollToItem(FRows->currentItem());
}

// Hidden first, then reported. A negative index, meaning no row is selected, only closes the list.
void TLessonList::Choose(int index) {
    hide();
    if (index >= 0 && OnChoose)
        OnChoose(index);
}

}  // namespace kel
