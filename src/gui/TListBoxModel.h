#pragma once
// The lines of one list box as the view's model and as the program's string list: each
// added line is told to the view as one inserted row, so the view lays itself out once
// per turn of the event loop however many lines arrived meanwhile.

#include <QAbstractListModel>

#include "TListBoxLines.h"
#include "TStringList.h"

class TListBoxModel : public QAbstractListModel, public TStrings {
    Q_OBJECT

public:
    explicit TListBoxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Out-of-range indexes throw std::out_of_range, as in the plain string list.
    int Count() const override { return lines.Count(); }
    std::string Get(int index) const override;
    intptr_t Object(int index) const override;
    int AddObject(const std::string& text, intptr_t object) override;
    int IndexOf(const std::string& text) const override;
    void Clear() override;

    // While sorted the index is passed over and the line goes after the lines ordered
    // before or equal to it, so the list stays in order for every later lookup.
    int Insert(int index, const std::string& text, intptr_t object);
    // Switching on sorts the lines there (the selection is dropped); switching off keeps
    // their order.
    void SetSorted(bool value);
    bool Sorted() const { return sorted; }

    static constexpr int kItemHeight = 15;

private:
    void CheckIndex(int index) const;

    TListBoxLines lines;
    bool sorted = false;
};
