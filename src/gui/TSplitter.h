#pragma once
// A splitter bar that sits beside a control docked to the left of their common parent and
// changes that control's width as it is dragged.

#include <QWidget>

class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(QWidget* parent, QWidget* sizedControl, int barWidth);

    static constexpr int kMinSize = 30;  // neither side gets narrower than this

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* sized;
    bool dragging = false;
    int startX = 0;
    int startWidth = 0;
};
