#include "TListBox.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

TListBox::TListBox(QWidget* parent)
    : QListView(parent), lineModel(new TListBoxModel(TLineWidths(*this), this)) {
    setModel(lineModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every line has the same height and the width of the widest, so the view need not
    // measure each one to lay out.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QAbstractItemView::clicked, this, &TListBox::ClickedOn);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit DblClick(); });
}

void TListBox::SetDisplayOnly() {
    displayOnly = true;
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAttribute(Qt::WA_Hover, false);
    // The lines are drawn greyed (initViewItemOption), and behind them the background of a
    // disabled list.
    QPalette greyed = viewport()->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        greyed.setBrush(group, QPalette::Base, greyed.brush(QPalette::Disabled, QPalette::Base));
    }
    viewport()->setPalette(greyed);
}

QModelIndex TListBox::Highlighted() const {
    QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

int TListBox::ItemIndex() const {
    lineModel->Publish();
    return Highlighted().row();  // -1 for none
}

void TListBox::SetItemIndex(int index) {
    lineModel->Publish();
    if (index < 0 || index >= lineModel->Count()) {
        selectionModel()->clear();
        return;
    }
    QModelIndex item = lineModel->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

void TListBox::ClickedOn(const QModelIndex& index) {
    SetItemIndex(index.row());
    emit Click();
}

// The mouse never selects by itself (ClickedOn does, for a whole click), and nothing the
// user does takes the highlight away.
QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    if (event != nullptr && event->isPointerEvent()) {
        return QItemSelectionModel::NoUpdate;
    }
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

void TListBox::KeepCurrentOnSelection() {
    QModelIndex highlighted = Highlighted();
    if (currentIndex() != highlighted) {
        selectionModel()->setCurrentIndex(highlighted, QItemSelectionModel::NoUpdate);
    }
}

// The view puts its keyboard frame on the first line when it gains focus with none set,
// which after a refresh is a line nobody chose.
void TListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    KeepCurrentOnSelection();
}

// A display-only list's lines take no press, move, release or double click; the wheel and
// the scroll bars still reach it.
bool TListBox::viewportEvent(QEvent* event) {
    if (displayOnly && dynamic_cast<QMouseEvent*>(event) != nullptr) {
        event->accept();
        return true;
    }
    return QListView::viewportEvent(event);
}

// Only the left button makes a click; a press is remembered so that its release on the same
// line, or a double click there, counts.
void TListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    KeepCurrentOnSelection();
}

void TListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    KeepCurrentOnSelection();
}

void TListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    KeepCurrentOnSelection();
}

void TListBox::initViewItemOption(QStyleOptionViewItem* option) const {
    QListView::initViewItemOption(option);
    if (displayOnly) {
        option->state &= ~QStyle::State_Enabled;
    }
}

// Moving through the list with the keyboard selects as a click does.
void TListBox::keyPressEvent(QKeyEvent* event) {
    int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before) {
        emit Click();
    }
}
