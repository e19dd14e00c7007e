#pragma once
// How the undo file's writer words a failed system call.

#include <string>

// `what`, then the system's text for `error` (an errno value).
std::string DSUndoSystemReason(const std::string& what, int error);
