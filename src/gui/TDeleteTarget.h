#pragma once
// What the deletion hands its log lines to.

#include "D_NW.h"

class TListBox;

struct TDeleteTarget {
    TListBox* Leaves;      // the leaf objects' lines
    TListBox* Containers;  // the containers' lines, the container's own included
};

// Logs one removal of the deletion into the list of its kind.
bool DeleteVisitor(const TDeleteLine& line, void* target);
