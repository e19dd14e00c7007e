#pragma once
// What the deletion hands its log lines to.

#include <string>

#include "D_NW.h"

class TListBox;

struct TDeleteTarget {
    TListBox* Leaves;      // the leaf objects' lines
    TListBox* Containers;  // the containers' lines, the container's own included
    TContextHandle Context;
    std::string Container;  // the full name of the container deleted
    std::string Status;     // the status bar's text for the object being deleted
};

// Logs one removal of the deletion into the list of its kind.
bool DeleteVisitor(const TDeleteLine& line, void* target);
// Logs a level of the deletion's walks that could not be read whole in the containers' list.
void DeleteWalkFailure(const std::string& containerName, TNWCode code, void* target);
