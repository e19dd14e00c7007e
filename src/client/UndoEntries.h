#pragma once
// Reading an undo file back: the entries a deletion removed, each as the LDIF record a
// store's AddEntry takes.

#include <string>
#include <vector>

struct TUndoEntry {
    std::string label;  // "Class: name", the name typeless as the deletion's log gives it
    std::string text;   // "dn:" and the user attributes
};

// Every entry of the file in file order (the order removed), or false with the reason
// ("file: line N: what") when the file cannot be read or any record is no entry: nothing is
// taken from a file that is not whole. Read as the LDIF loader reads: a regular file only,
// no symbolic link, no value given by URL, no NUL byte.
bool ReadUndoEntries(const std::string& path, std::vector<TUndoEntry>& entries,
                     std::string& problem);
