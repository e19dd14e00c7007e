#pragma once
// Deletes the benchmark subtree with the directory layer's walk alone, no window: the two
// walks with a removing visitor that logs into plain lists, then the top container.

#include <string>

#include "DeleteOutcome.h"

TDeleteOutcome DeleteByWalk(const std::string& workstationPath);
