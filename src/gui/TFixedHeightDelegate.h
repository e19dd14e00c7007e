#pragma once
// Draws items as usual but gives every one the same height.

#include <QStyledItemDelegate>

class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(QObject* parent, int itemHeight)
        : QStyledItemDelegate(parent), height(itemHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }

private:
    int height;
};
