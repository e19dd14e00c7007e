#include "TListBoxModel.h"

#include <QSize>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "GuiItemHeight.h"
#include "VisibleText.h"

namespace {

// A shown list lays out all its rows after a change, so a longer list waits longer between
// publications: the layouts stay a small share of the work, and the view still follows the
// lines several times a second.
constexpr int kRowsPerMsOfDelay = 500;
constexpr int kLongestDelayMs = 500;

// Lines waiting are merged in at the latest when they number a quarter of the shown lines
// (or this many, for a short list): each merge moves, and the view lays out, at most four
// shown lines for every line it brings, while the delay above still publishes a long list
// at least twice a second.
constexpr int kFewestWaiting = 4096;
constexpr int kShownPerWaiting = 4;

}  // namespace

TListBoxModel::TListBoxModel(QObject* parent) : QAbstractListModel(parent) {
    publishTimer.setSingleShot(true);
    connect(&publishTimer, &QTimer::timeout, this, &TListBoxModel::Publish);
}

int TListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows.Count();
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows.Count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return VisibleText(rows.At(index.row()).text);
        case Qt::SizeHintRole:
            return QSize(widest, kItemHeight);
        default:
            return {};
    }
}

void TListBoxModel::SetMeasure(std::function<int(const std::string&)> measure) {
    measureText = std::move(measure);
}

void TListBoxModel::Measure(const TListBoxLine& line) {
    if (measureText) {
        widest = std::max(widest, measureText(line.text));
    }
}

void TListBoxModel::Publish() {
    publishTimer.stop();
    if (placed.Count() == 0 && arrivals.empty()) {
        return;
    }
    if (sorted) {
        std::vector<TListBoxLine> waiting;
        if (placed.Count() > 0) {
            PlaceArrivals();
            waiting = placed.TakeAll();
        } else {
            waiting = std::move(arrivals);
            arrivals.clear();
            rows.FileInOrder(waiting);
        }
        PublishInOrder(std::move(waiting));
        return;
    }
    for (const TListBoxLine& line : arrivals) {
        Measure(line);
    }
    int first = rows.Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(arrivals.size()) - 1);
    rows.Append(std::move(arrivals));
    arrivals.clear();
    endInsertRows();
}

// The waiting lines land all over the list, so the view is told once that the rows
// changed, and every index it keeps (the selection, the current line) moves down by the
// lines that landed before it.
void TListBoxModel::PublishInOrder(std::vector<TListBoxLine>&& waiting) {
    emit layoutAboutToBeChanged();
    std::vector<int> landings;
    landings.reserve(waiting.size());
    for (const TListBoxLine& line : waiting) {
        landings.push_back(line.shownBefore);
        Measure(line);
    }
    QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : kept) {
        auto before = std::upper_bound(landings.begin(), landings.end(), index.row());
        moved.append(createIndex(index.row() + static_cast<int>(before - landings.begin()), 0));
    }
    rows.MergeInOrder(std::move(waiting));
    changePersistentIndexList(kept, moved);
    emit layoutChanged();
}

void TListBoxModel::Arrived() {
    int waiting = placed.Count() + static_cast<int>(arrivals.size());
    if (waiting >= std::max(kFewestWaiting, rows.Count() / kShownPerWaiting)) {
        Publish();
    } else if (!publishTimer.isActive()) {
        publishTimer.start(std::min(rows.Count() / kRowsPerMsOfDelay, kLongestDelayMs));
    }
}

void TListBoxModel::Append(const std::string& text, intptr_t object) {
    arrivals.push_back({text, object});
    Arrived();
}

int TListBoxModel::Add(const std::string& text, intptr_t object) {
    if (!sorted) {
        int index = Count();
        Append(text, object);
        return index;
    }
    PlaceArrivals();
    int index = Place({text, object});
    Arrived();
    return index;
}

// Returns the line's index among all lines.
int TListBoxModel::Place(TListBoxLine&& line) {
    TLineKey key(line.text);
    line.shownBefore = rows.UpperBound(key, line.text);
    int shown = line.shownBefore;
    return shown + placed.Insert(std::move(key), std::move(line));
}

// Lines appended before a line added for its index arrived first, so they take their places
// first; each line is placed once, however the two ways of adding alternate.
void TListBoxModel::PlaceArrivals() {
    for (TListBoxLine& line : arrivals) {
        Place(std::move(line));
    }
    arrivals.clear();
}

int TListBoxModel::IndexOf(const std::string& text) const {
    if (!sorted) {
        return rows.Find(text);
    }
    int index = rows.LowerBound(text);
    bool found = index < rows.Count() && CompareTextAscii(rows.At(index).text, text) == 0;
    return found ? index : -1;
}

void TListBoxModel::Clear() {
    publishTimer.stop();
    beginResetModel();
    rows.Clear();
    placed.Clear();
    arrivals.clear();
    widest = 0;
    endResetModel();
}

void TListBoxModel::Insert(int index, const std::string& text, intptr_t object) {
    if (sorted) {
        Add(text, object);
        return;
    }
    if (index < 0 || index > Count()) {
        throw std::out_of_range("list box index out of range");
    }
    Publish();
    TListBoxLine line{text, object};
    Measure(line);
    beginInsertRows(QModelIndex(), index, index);
    rows.InsertAt(index, std::move(line));
    endInsertRows();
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
