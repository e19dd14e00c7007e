#pragma once
// Keeps controls disabled for its lifetime and then gives each back the enabled setting it
// had. Work that lets pending messages be processed (a listing, a deletion) holds one over
// the controls that could change the main context's tree or container, or start a deletion.

#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

class TControlLock {
public:
    explicit TControlLock(std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) {
            saved.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
    }
    ~TControlLock() {
        for (auto& [control, enabled] : saved) {
            control->setEnabled(enabled);
        }
    }
    TControlLock(const TControlLock&) = delete;
    TControlLock& operator=(const TControlLock&) = delete;

private:
    std::vector<std::pair<QWidget*, bool>> saved;
};
