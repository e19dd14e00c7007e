#pragma once
// A panel: a raised frame that holds other controls and tells when it was resized.

#include <QFrame>

class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

signals:
    void Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
