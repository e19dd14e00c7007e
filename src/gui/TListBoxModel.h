#pragma once
// The lines of one list box as the view's model and as the program's string list. Lines
// added one by one wait among the arrivals and are told to the view together when the event
// loop next runs, so a shown list costs the view one layout per batch rather than one per
// line, and a long list is laid out less often the longer it grows.

#include <QAbstractListModel>
#include <QTimer>
#include <functional>

#include "TListBoxLines.h"
#include "TListBoxRows.h"
#include "TStringList.h"

class TListBoxModel : public QAbstractListModel, public TStrings {
    Q_OBJECT

public:
    explicit TListBoxModel(QObject* parent = nullptr);

    // What the view has been told of.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Every line, those waiting included. Out-of-range indexes throw std::out_of_range, as
    // in the plain string list.
    int Count() const override {
        return lines.Count() + placed.Count() + static_cast<int>(unfiled.size());
    }
    std::string Get(int index) const override;
    intptr_t Object(int index) const override;
    int AddObject(const std::string& text, intptr_t object) override;
    // Costs no search: a sorted list files these lines when the batch is told to the view.
    void AppendObject(const std::string& text, intptr_t object) override;
    int IndexOf(const std::string& text) const override;
    void Clear() override;

    // While sorted the index is passed over and the line goes after the lines ordered
    // before or equal to it, so the list stays in order for every later lookup.
    int Insert(int index, const std::string& text, intptr_t object);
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
    int Widest() const { return widest; }

    static constexpr int kItemHeight = 15;

private:
    void CheckIndex(int index) const;
    void PublishNow() const;
    void Arrived();
    // Puts a line among the placed ones and returns its index among all lines.
    int Place(TListBoxLine&& line);
    void PlaceUnfiled();
    void PublishInOrder(std::vector<TListBoxLine>&& waiting);
    void Measure(const TListBoxLine& line);

    // Sorted AddObject places each arrival at once to return its index, and places any
    // appended lines waiting before it; appended lines otherwise wait in arrival order.
    TListBoxRows lines;                 // what the view knows
    TListBoxLines placed;               // in the order they will take among the lines
    std::vector<TListBoxLine> unfiled;  // in arrival order
    bool sorted = false;
    QTimer publishTimer;
    std::function<int(const std::string&)> measureText;
    int widest = 0;
};
