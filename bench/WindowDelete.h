#pragma once
// Deletes the benchmark subtree through the real main window, shown: the container is
// chosen on the second page, the third page is shown, the Delete button is clicked and the
// confirmation is answered OK by a desktop that shows no boxes.

#include <string>

#include "DeleteOutcome.h"

// Needs the one QApplication.
TDeleteOutcome DeleteThroughWindow(const std::string& workstationPath);
