#pragma once
// A list box: a single-selection list of lines 15 pixels high, optionally kept in
// alphabetical order. Appending a line costs constant time with a share of one merge per
// batch bounded whatever the length; the view follows the lines when the event loop runs.
// Lines are shown whole, the list scrolling sideways when one is wider than it.
//
// The highlighted line is the selected one, and only the user's whole click on a line (a
// left press and release on it) or the keyboard moves it: a right click, a press released
// on another line or a Ctrl+click leaves it where it is, so it always names the line the
// last Click signal reported. The keyboard goes on from the highlighted line, or from the top
// when none is.
//
// A display-only list shows its lines greyed, as a disabled one does, and takes no selection,
// focus or click; unlike a disabled one, its wheel and scroll bars move it.

#include <QListView>
#include <string>

#include "TListBoxModel.h"

class TListBox : public QListView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    // Appends, or while sorted files in order.
    TLineSink& Items() { return *lineModel; }
    void SetSorted(bool sorted) { lineModel->SetSorted(sorted); }
    bool Sorted() const { return lineModel->Sorted(); }
    void InsertFirst(const std::string& text) { lineModel->InsertFirst(text); }
    int ItemIndex() const;  // -1 when nothing is selected
    void SetItemIndex(int index);
    int ItemCount() const { return lineModel->Count(); }
    std::string ItemText(int index) const { return std::string(lineModel->Line(index)); }
    void Clear() { lineModel->Clear(); }
    void SetDisplayOnly();

signals:
    void Click();  // a selection by the user, with the mouse or the keyboard
    void DblClick();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    void ClickedOn(const QModelIndex& index);
    QModelIndex Highlighted() const;  // the selected line, invalid for none
    // The focus frame stays on the highlighted line.
    void KeepCurrentOnSelection();

    TListBoxModel* lineModel;
    bool displayOnly = false;
};
