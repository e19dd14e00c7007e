#include "TListBoxModel.h"

#include <QSize>
#include <algorithm>
#include <stdexcept>
#include <utility>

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
    return parent.isValid() ? 0 : lines.Count();
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines.Count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return VisibleText(lines.At(index.row()).text);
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
    if (placed.Count() == 0 && unfiled.empty()) {
        return;
    }
    if (sorted) {
        std::vector<TListBoxLine> waiting;
        if (placed.Count() > 0) {
            PlaceUnfiled();
            waiting = placed.TakeAll();
        } else {
            waiting = std::move(unfiled);
            unfiled.clear();
            lines.FileInOrder(waiting);
        }
        PublishInOrder(std::move(waiting));
        return;
    }
    for (const TListBoxLine& line : unfiled) {
        Measure(line);
    }
    int first = lines.Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(unfiled.size()) - 1);
    lines.Append(std::move(unfiled));
    unfiled.clear();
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
    lines.MergeInOrder(std::move(waiting));
    changePersistentIndexList(kept, moved);
    emit layoutChanged();
}

// Reading by index sees every line, so the view is told first and its rows and the
// selection agree with the indexes handed out.
void TListBoxModel::PublishNow() const {
    const_cast<TListBoxModel*>(this)->Publish();
}

void TListBoxModel::Arrived() {
    int waiting = placed.Count() + static_cast<int>(unfiled.size());
    if (waiting >= std::max(kFewestWaiting, lines.Count() / kShownPerWaiting)) {
        Publish();
    } else if (!publishTimer.isActive()) {
        publishTimer.start(std::min(lines.Count() / kRowsPerMsOfDelay, kLongestDelayMs));
    }
}

void TListBoxModel::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list box index out of range");
    }
}

std::string TListBoxModel::Get(int index) const {
    CheckIndex(index);
    PublishNow();
    return lines.At(index).text;
}

intptr_t TListBoxModel::Object(int index) const {
    CheckIndex(index);
    PublishNow();
    return lines.At(index).object;
}

int TListBoxModel::AddObject(const std::string& text, intptr_t object) {
    if (!sorted) {
        int index = Count();
        AppendObject(text, object);
        return index;
    }
    PlaceUnfiled();
    int index = Place({text, object});
    Arrived();
    return index;
}

void TListBoxModel::AppendObject(const std::string& text, intptr_t object) {
    unfiled.push_back({text, object});
    Arrived();
}

int TListBoxModel::Place(TListBoxLine&& line) {
    TLineKey key(line.text);
    int among = placed.UpperBound(key, line.text);
    line.shownBefore = lines.UpperBound(key, line.text);
    int index = line.shownBefore + among;
    placed.InsertAt(among, std::move(line));
    return index;
}

// Lines appended before a line added for its index arrived first, so they take their places
// first; each line is placed once, however the two ways of adding alternate.
void TListBoxModel::PlaceUnfiled() {
    for (TListBoxLine& line : unfiled) {
        Place(std::move(line));
    }
    unfiled.clear();
}

int TListBoxModel::IndexOf(const std::string& text) const {
    PublishNow();
    if (!sorted) {
        return lines.Find(text);
    }
    int index = lines.LowerBound(text);
    bool found = index < lines.Count() && CompareTextAscii(lines.At(index).text, text) == 0;
    return found ? index : -1;
}

void TListBoxModel::Clear() {
    publishTimer.stop();
    beginResetModel();
    lines.Clear();
    placed.Clear();
    unfiled.clear();
    widest = 0;
    endResetModel();
}

int TListBoxModel::Insert(int index, const std::string& text, intptr_t object) {
    if (sorted) {
        return AddObject(text, object);
    }
    if (index < 0 || index > Count()) {
        throw std::out_of_range("list box index out of range");
    }
    Publish();
    TListBoxLine line{text, object};
    Measure(line);
    beginInsertRows(QModelIndex(), index, index);
    lines.InsertAt(index, std::move(line));
    endInsertRows();
    return index;
}

void TListBoxModel::SetSorted(bool value) {
    if (value == sorted) {
        return;
    }
    Publish();
    sorted = value;
    if (sorted) {
        beginResetModel();
        lines.SortAll();
        endResetModel();
    }
}
