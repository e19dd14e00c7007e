#pragma once
// What the window benchmarks share: a real desktop whose boxes are answered at once, and
// choosing an entry of the containers list as a click would.

#include <string>
#include <vector>

#include "TMainForm.h"
#include "TQtDesktop.h"

// The real desktop, except that every box is answered OK at once and kept for checking.
class TAnsweringDesktop : public TQtDesktop {
public:
    TMsgAnswer MessageBox(TMsgKind, const std::string& text, TMsgButtons) override {
        boxes.push_back(text);
        return TMsgAnswer::Ok;
    }

    std::vector<std::string> boxes;
};

// False when the containers list does not hold `entry`.
bool ChooseInContainers(TMainForm& form, const std::string& entry);
