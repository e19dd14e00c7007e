#pragma once
// The lines of one list box as the view's model. Lines added one by one wait and are told to
// the view together when the event loop next runs, so a shown list costs the view one layout
// per batch rather than one per line, and a long list is laid out less often the longer it
// grows.

#include <QAbstractListModel>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TListBoxRows.h"
#include "TSortedLines.h"

class TListBoxModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TListBoxModel(QObject* parent = nullptr);

    // What the view has been told of.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // index must lie in 0..rowCount()-1.
    const TListBoxLine& Row(int index) const { return rows.At(index); }

    // Every line, those waiting included.
    int Count() const { return rows.Count() + placed.Count() + static_cast<int>(arrivals.size()); }
    // Appends, or in a sorted list waits to be filed with its batch: no search.
    void Append(const std::string& text, intptr_t object);
    // As Append, but returns the line's index: a sorted list places it at once, after the
    // lines ordered before or equal to it, at a cost linear in the lines waiting (a small
    // share of them; see TSortedLines).
    int Add(const std::string& text, intptr_t object);
    // Among the rows: the first equal to text ignoring ASCII case, or -1.
    int IndexOf(const std::string& text) const;
    void Clear();

    // An index out of 0..Count() throws std::out_of_range. While sorted the index is passed
    // over and the line goes in order, as Add puts it, so the list stays in order for every
    // later lookup.
    void Insert(int index, const std::string& text, intptr_t object);
    // Switching on sorts the lines there (the selection is dropped); switching off keeps
    // their order.
    void SetSorted(bool value);
    bool Sorted() const { return sorted; }

    // Tells the view of the lines waiting; afterwards its rows are every line.
    void Publish();

    // How wide a line is drawn, in pixels. Each line is measured once, as it is told to the
    // view, and every row is as wide as the widest line, so a long line is shown whole, with
    // the view scrolling sideways, and the view measures none.
    void SetMeasure(std::function<int(const std::string&)> measure);

private:
    void Arrived();
    int Place(TListBoxLine&& line);
    void PlaceArrivals();
    void PublishInOrder(std::vector<TListBoxLine>&& waiting);
    void Measure(const TListBoxLine& line);

    TListBoxRows rows;  // what the view knows
    // The lines waiting. In a sorted list, once Add has asked for an index, they are placed
    // (each knowing its index), arrivals before it first; appended lines otherwise keep their
    // arrival order until their batch is told to the view.
    TSortedLines placed;
    std::vector<TListBoxLine> arrivals;
    bool sorted = false;
    QTimer publishTimer;
    std::function<int(const std::string&)> measureText;
    int widest = 0;
};
