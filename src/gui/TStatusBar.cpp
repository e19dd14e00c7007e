/*
 * Draws one elided line of text over the base status bar and reports left clicks on it. The
 * setters store text and request a paint; paintEvent builds the shown string and clears the flag
 * that lets SetSimpleText ask again.
 */
#include "TStatusBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "VisibleText.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {}

void TStatusBar::SetSimpleText(const std::string& text) {
    if (text == simpleText) {
        return;
    }
    simpleText = text;
    // One request until the paint: asking again for every object would cost more than the
    // object's removal.
    if (!repaintAsked) {
        repaintAsked = true;
        update();
    }
}

void TStatusBar::SetNotice(const std::string& text) {
    notice = text;
    update();
}

QString TStatusBar::ShownText() const {
    return notice.empty() ? VisibleText(simpleText) : VisibleText(notice + "  " + simpleText);
}

void TStatusBar::paintEvent(QPaintEvent* event) {
    // If this stayed set, later simple texts would no longer request a repaint.
    repaintAsked = false;
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    QRect area = rect().adjusted(4, 0, -4, 0);
    QString text = painter.fontMetrics().elidedText(ShownText(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    QStatusBar::mouseReleaseEvent(event);
    // A press that is dragged off the bar and released outside gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
    }
}
