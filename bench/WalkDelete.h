#pragma once
// Deletes the benchmark subtree with the directory layer's deletion alone, no window, its
// lines kept in plain lists and its undo file written as the window writes one.

#include <string>

#include "DeleteOutcome.h"

TDeleteOutcome DeleteByWalk(const std::string& workstationPath);
