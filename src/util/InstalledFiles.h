#pragma once
// Where the program finds the files it ships with: beside itself in a build folder, or
// where an installation put them, relative to the program's folder.

#include <string>

// The program's own name with extension `ext` (as ChangeExt makes it) beside `programFile`
// when that file is there, else the same name in the data folder `dataFromProgram`
// (relative to the program's folder) when it is there; otherwise the path beside the
// program, so that a message names the place looked first.
std::string ShippedFileWithExt(const std::string& programFile, const std::string& ext,
                               const std::string& dataFromProgram);

// The same for this program, with the data folder its build was configured for.
std::string ExeShippedFileWithExt(const std::string& ext);
