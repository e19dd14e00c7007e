#include "TListBoxModel.h"

#include <QSize>
#include <stdexcept>

TListBoxModel::TListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

int TListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lines.Count();
}

QVariant TListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines.Count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(lines.At(index.row()).text);
        case Qt::SizeHintRole:
            return QSize(0, kItemHeight);
        default:
            return {};
    }
}

void TListBoxModel::CheckIndex(int index) const {
    if (index < 0 || index >= lines.Count()) {
        throw std::out_of_range("list box index out of range");
    }
}

std::string TListBoxModel::Get(int index) const {
    CheckIndex(index);
    return lines.At(index).text;
}

intptr_t TListBoxModel::Object(int index) const {
    CheckIndex(index);
    return lines.At(index).object;
}

int TListBoxModel::AddObject(const std::string& text, intptr_t object) {
    return Insert(lines.Count(), text, object);
}

int TListBoxModel::IndexOf(const std::string& text) const {
    if (!sorted) {
        return lines.Find(text);
    }
    int index = lines.LowerBound(text);
    bool found = index < lines.Count() && CompareTextAscii(lines.At(index).text, text) == 0;
    return found ? index : -1;
}

void TListBoxModel::Clear() {
    beginResetModel();
    lines.Clear();
    endResetModel();
}

int TListBoxModel::Insert(int index, const std::string& text, intptr_t object) {
    if (sorted) {
        index = lines.UpperBound(text);
    } else if (index < 0 || index > lines.Count()) {
        throw std::out_of_range("list box index out of range");
    }
    beginInsertRows(QModelIndex(), index, index);
    lines.InsertAt(index, text, object);
    endInsertRows();
    return index;
}

void TListBoxModel::SetSorted(bool value) {
    if (value == sorted) {
        return;
    }
    sorted = value;
    if (sorted) {
        beginResetModel();
        lines.SortAll();
        endResetModel();
    }
}
