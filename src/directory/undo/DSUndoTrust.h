#pragma once
// The checks that keep undo files out of other users' reach: a deletion writes its file only
// in a folder nobody else may change, and a restore reads only a file nobody else may have
// written.

#include <string>

// The undo folder and the two above it (the state home and its treefell folder), each owned
// by the user and writable by nobody else. False with the reason.
bool DSCheckUndoFolder(const std::string& folder, std::string& problem);

// The folder of an undo file the user named: owned by the user or by root, and writable by
// group or others only when sticky, as /tmp is. False with the reason.
bool DSCheckChosenUndoFolder(const std::string& chosen, std::string& problem);

// The open undo file at `path` is the user's own and writable by nobody else. False with the
// reason.
bool DSCheckUndoFileOwner(int file, const std::string& path, std::string& problem);
