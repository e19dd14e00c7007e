#pragma once
// Reading back what a test's program left on disk.

#include <string>
#include <vector>

// The whole file, bytes as they are; empty when it cannot be read.
std::string FileText(const std::string& path);

// The entries of an undo file's text, each with its blank line, in file order: the header
// and the closing line are not entries.
std::vector<std::string> UndoFileEntries(const std::string& text);
