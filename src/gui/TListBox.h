#pragma once
// A list box: a single-selection list of lines 15 pixels high, each with an attached
// integer, optionally kept in alphabetical order. Appending a line costs constant time with
// a share of one merge per batch bounded whatever the length, and adding one for its index
// in a sorted list a search and a short move besides; the view follows the lines when the
// event loop runs. Lines are shown whole, the list scrolling sideways when one is wider than
// it.
//
// The highlighted line is the selected one, and only the user's whole click on a line (a
// left press and release on it) or the keyboard moves it: a right click, a press released
// on another line or a Ctrl+click leaves it where it is, so it always names the line the
// last Click signal reported.

#include <QListView>
#include <cstdint>
#include <string>

#include "TLineWidths.h"
#include "TListBoxModel.h"
#include "TListBoxStrings.h"

class TListBox : public QListView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    // AddObject and AppendObject append, or while sorted insert in order.
    TStrings& Items() { return strings; }
    void SetSorted(bool sorted) { lineModel->SetSorted(sorted); }
    bool Sorted() const { return lineModel->Sorted(); }
    void InsertItem(int index, const std::string& text, intptr_t object = 0) {
        lineModel->Insert(index, text, object);
    }
    int ItemIndex() const;  // -1 when nothing is selected
    void SetItemIndex(int index);
    int ItemCount() const { return strings.Count(); }
    std::string ItemText(int index) const { return strings.Get(index); }
    void Clear() { lineModel->Clear(); }

signals:
    void Click();  // a selection by the user, with the mouse or the keyboard
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    void ClickedOn(const QModelIndex& index);
    // The focus frame stays on the highlighted line.
    void KeepCurrentOnSelection();

    TListBoxModel* lineModel;
    TListBoxStrings strings;
    TLineWidths widths;
};
