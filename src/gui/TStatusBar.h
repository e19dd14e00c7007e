#pragma once
// A status bar with one simple text that reacts to a click. Setting the text only stores
// it and asks for a repaint, so it can change for every object of a long walk.

#include <QStatusBar>
#include <string>

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);

    const std::string& SimpleText() const { return simpleText; }
    void SetSimpleText(const std::string& text);
    // A notice drawn ahead of the simple text, which goes on changing after it: what the window
    // waits for. Empty for none.
    void SetNotice(const std::string& text);
    // The text as drawn, a name's control characters escaped.
    QString ShownText() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string simpleText;
    std::string notice;
    bool repaintAsked = false;
};
