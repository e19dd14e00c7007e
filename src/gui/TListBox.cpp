#include "TListBox.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

TListBox::TListBox(QWidget* parent) : QListView(parent), lines(new TListBoxModel(this)) {
    setModel(lines);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every line has the same height, so the view need not measure each one to lay out.
    setUniformItemSizes(true);
    connect(this, &QAbstractItemView::clicked, this, [this] { emit Click(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit DblClick(); });
}

void TListBox::InsertItem(int index, const std::string& text, intptr_t object) {
    lines->Insert(index, text, object);
}

int TListBox::ItemIndex() const {
    lines->Publish();
    QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
    lines->Publish();
    if (index < 0 || index >= lines->Count()) {
        selectionModel()->clear();
        return;
    }
    QModelIndex item = lines->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

// Moving through the list with the keyboard selects as a click does.
void TListBox::keyPressEvent(QKeyEvent* event) {
    int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before) {
        emit Click();
    }
}
