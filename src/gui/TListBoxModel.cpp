#include "TListBoxModel.h"

#include <QSize>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "GuiItemHeight.h"
#include "VisibleText.h"

namespace {

// A shown list lays out all its rows after a change, so a longer list waits longer between
// publications: the layouts stay a small share of the work, and the view still follows.
constexpr int kRowsPerMsOfDelay = 500;
constexpr int kLongestDelayMs = 500;

// Lines waiting are merged in at the latest when they number as many as the shown lines (or
// this many, for a short list): each merge moves, and the view lays out, at most one shown
// line for every line it brings, while the delay above still publishes a long list at least
// twice a second. A quarter of them cost a deletion of 100,000 objects twice the layouts.
constexpr int kFewestWaiting = 4096;

}  // namespace

TListBoxModel::TListBoxModel(TLineWidths widths, QObject* parent)
    : QAbstractListModel(parent), widths(std::move(widths)) {
    publishTimer.setSingleShot(true);
    connect(&publishTimer, &QTimer::timeout, this, &TListBoxModel::Publish);
}

int TListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows.Count();
}

QModelIndex TListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    bool inside = row >= 0 && row < rows.Count() && column == 0 && !parent.isValid();
    return inside ? createIndex(row, column) : QModelIndex();
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows.Count()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return VisibleText(std::string(rows.At(index.row())));
    }
    return role == Qt::SizeHintRole ? QSize(widest, kItemHeight) : QVariant();
}

std::string_view TListBoxModel::Line(int index) {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list box index out of range");
    }
    Publish();
    return rows.At(index);
}

void TListBoxModel::Measure(std::string_view text) {
    widest = std::max(widest, widths.Width(text));
}

void TListBoxModel::Publish() {
    publishTimer.stop();
    if (arrivals.empty()) {
        return;
    }
    // The lines go out of their own vector first, so that whatever the view does while it is
    // told finds none waiting; the two vectors trade places and keep their memory.
    std::swap(arrivals, publishing);
    for (std::string_view text : publishing) {
        Measure(text);
    }
    if (sorted) {
        PublishInOrder();
        return;
    }
    int first = rows.Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(publishing.size()) - 1);
    rows.Append(publishing);
    endInsertRows();
}

// The waiting lines land all over the list, so the view is told once that the rows
// changed, and every index it keeps (the selection, the current line) moves down by the
// lines that landed before it.
void TListBoxModel::PublishInOrder() {
    emit layoutAboutToBeChanged();
    rows.MergeInOrder(publishing);
    QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : kept) {
        moved.append(createIndex(index.row() + rows.MergedBefore(index.row()), 0));
    }
    changePersistentIndexList(kept, moved);
    emit layoutChanged();
}

void TListBoxModel::Arrived() {
    int waiting = static_cast<int>(arrivals.size());
    if (waiting >= std::max(kFewestWaiting, rows.Count())) {
        Publish();
    } else if (!publishTimer.isActive()) {
        publishTimer.start(std::min(rows.Count() / kRowsPerMsOfDelay, kLongestDelayMs));
    }
}

void TListBoxModel::AppendObject(const std::string& text, intptr_t) {
    arrivals.push_back(rows.Keep(text));
    Arrived();
}

void TListBoxModel::InsertFirst(const std::string& text) {
    if (sorted) {
        AppendObject(text, 0);
        return;
    }
    Measure(text);
    beginInsertRows(QModelIndex(), 0, 0);
    rows.Prepend(rows.Keep(text));
    endInsertRows();
}

void TListBoxModel::Clear() {
    publishTimer.stop();
    beginResetModel();
    rows.Clear();
    arrivals.clear();
    widest = 0;
    endResetModel();
}

void TListBoxModel::SetSorted(bool value) {
    if (value == sorted) {
        return;
    }
    Publish();
    sorted = value;
    if (sorted) {
        beginResetModel();
        rows.SortAll();
        endResetModel();
    }
}
