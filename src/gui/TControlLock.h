#pragma once
// Keeps controls disabled for its lifetime and then gives each back the enabled setting it
// had, and the keyboard focus to the one of them that held it. Work that lets pending
// messages be processed (a listing, a deletion) holds one over the controls that could
// change the main context's tree or container, or start a deletion.

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

class TControlLock {
public:
    explicit TControlLock(std::initializer_list<QWidget*> controls) {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* control : controls) {
            if (control == focus) {
                focused = control;
            }
            saved.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
    }
    ~TControlLock() {
        for (auto& [control, enabled] : saved) {
            control->setEnabled(enabled);
        }
        if (focused && focused->isEnabled()) {
            focused->setFocus();
        }
    }
    TControlLock(const TControlLock&) = delete;
    TControlLock& operator=(const TControlLock&) = delete;

private:
    std::vector<std::pair<QWidget*, bool>> saved;
    QPointer<QWidget> focused;
};
