#pragma once
// A panel: a raised frame that holds other controls and tells when it was resized.

#include <QFrame>

class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    // Whether it has been told a size of its own: until then its width is not yet the one it
    // is shown at.
    bool Sized() const { return sized; }

signals:
    void Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool sized = false;
};
