#pragma once
// The readers that take a path get each fuzz input as a file: one per process, in a folder
// of its own made by mkdtemp, rewritten for every input.

#include <cstddef>
#include <cstdint>
#include <string>

// The file's path after it was rewritten to hold exactly `data`; the process stops when it
// cannot be written, as a fuzz run that reads a stale file would find nothing.
const std::string& FuzzInputFile(const uint8_t* data, size_t size, const char* name);
