#pragma once
// What the deletion hands through the tree walk to its visitor.

#include <string>

#include "D_NW.h"

class TListBox;

struct TDeleteTarget {
    TListBox* List;         // receives the log lines
    bool ContainersWanted;  // this walk removes containers (true) or leaf objects (false)
};

// The visitor of both deletion walks: removes the current object when it is of the kind
// the walk wants, logs the outcome and names the object in the status bar.
void DeleteVisitor(const std::string& containerName, TNDSObj& rec, void* target);
