/*
 * Turns a left-button drag into a fixed width for the neighbouring control, measured from the
 * pointer position and width stored at the press, until the release.
 */
#include "TSplitter.h"

#include <QMouseEvent>
#include <algorithm>

TSplitter::TSplitter(QWidget* parent, QWidget* sizedControl, int barWidth)
    : QWidget(parent), sized(sizedControl) {
    setFixedWidth(barWidth);
    setCursor(Qt::SplitHCursor);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging = true;
    startX = qRound(event->globalPosition().x());
    startWidth = sized->width();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging) {
        return;
    }
    // With a parent 400 wide and a bar of 4, the control gets at most 366; the minimum is applied
    // last, so it wins when the room is smaller.
    int room = parentWidget()->contentsRect().width() - width() - kMinSize;
    int wanted = startWidth + qRound(event->globalPosition().x()) - startX;
    sized->setFixedWidth(std::max(kMinSize, std::min(wanted, room)));
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging = false;
    }
}
