#pragma once
// The keys at a glance: a card over the screen listing every button of the toolbar and every key
// of the key table with what it does, read from the toolbar and the table as they are, so that a
// new key appears on it by its row in the table.

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

namespace kel {

class TfrmToolbar;

struct TKeyCardRow {
    QPixmap Picture;  // the toolbar button's picture; none for a command on keys only
    QString Keys;     // the keys that run it, e.g. "Space / PgDown"; empty for a button without one
    QString Does;     // what it does: the action's hint, without the keys it names
};

// One row per toolbar button, top to bottom, then one per action that only keys run, in the key
// table's order.
std::vector<TKeyCardRow> KeyCardRows(const TfrmToolbar& toolbar);

class TKeyCard : public QWidget {
  public:
    TKeyCard(QWidget* parent, Qt::WindowFlags flags);

    // Fills the card from the toolbar and the key table, in letters as large as fit the area
    // (two columns of rows), and shows it centred over the area.
    void ShowOver(const TfrmToolbar& toolbar, const QRect& area);

  private:
    void Fill(const std::vector<TKeyCardRow>& rows, int pixels);

    QWidget* FContent = nullptr;
};

}  // namespace kel
