#pragma once
// The lines of one list box as the view's model, and the list a listing appends them to.
// Lines wait and are told to the view together when the event loop next runs (a sorted list
// files them in order then), so a shown list costs the view one layout per batch, and a long
// list is laid out less often the longer it grows. Each line is measured once, as it is told,
// and every row is as wide as the widest line: a long line is shown whole, the view
// scrolling sideways, and the view measures none.

#include <QAbstractListModel>
#include <QTimer>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TLineWidths.h"
#include "TListBoxRows.h"
#include "TStringList.h"

class TListBoxModel : public QAbstractListModel, public TLineSink {
    Q_OBJECT

public:
    TListBoxModel(TLineWidths widths, QObject* parent);

    // What the view has been told of.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // As the list model's own, without its calls back: a view's layout asks for every row.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Every line, those waiting included.
    int Count() const { return rows.Count() + static_cast<int>(arrivals.size()); }
    // Tells the view of the waiting lines first, so that its rows and the selection agree with
    // index; out of 0..Count()-1 throws std::out_of_range.
    std::string_view Line(int index);
    // Costs no search. The window reads no line's integer back, so none is kept.
    void AppendObject(const std::string& text, intptr_t object) override;
    // Puts the line above the others; a sorted list files it in order instead.
    void InsertFirst(const std::string& text);
    void Clear();

    // Switching on sorts the lines there (the selection is dropped), off keeps their order.
    void SetSorted(bool value);
    bool Sorted() const { return sorted; }
    // Tells the view of the lines waiting; afterwards its rows are every line.
    void Publish();

private:
    void Arrived();
    void PublishInOrder();
    void Measure(std::string_view text);

    TListBoxRows rows;  // what the view knows
    // Views of the lines kept in rows.
    std::vector<std::string_view> arrivals;
    std::vector<std::string_view> publishing;  // the lines being told, while they are
    bool sorted = false;
    QTimer publishTimer;
    TLineWidths widths;
    int widest = 0;
};
