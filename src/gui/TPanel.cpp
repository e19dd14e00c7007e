/*
 * Turns resize events into a signal, setting sized first so handlers can use the width.
 */
#include "TPanel.h"

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    sized = true;
    emit Resize();
}
