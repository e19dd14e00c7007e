#pragma once
// The commands of treefell-cli; each returns the program's exit status.

#include <string>

#include "CliArgs.h"

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;        // a removal failed, or standard output could not be written
constexpr int kExitUsage = 2;         // a usage error, a refusal, or a client that did not start
constexpr int kExitSignalBase = 128;  // plus the signal that stopped a deletion

int RunTrees();
int RunList(const TCliArgs& args);
int RunDelete(const TCliArgs& args);
int RunRestore(const TCliArgs& args);

// CONTAINER as the window would hold it: a full name with its leading dot, or one of the two
// special names, however many dots were put before it.
std::string CliContainerName(const std::string& given);

// Whether `container` (as CliContainerName gives it) can be read as a directory name at all;
// puts the reason on standard error when it cannot.
bool CliNameIsValid(const std::string& container);

// The status for lines that could not all be written, with its reason on standard error.
int OutputFailedStatus();
