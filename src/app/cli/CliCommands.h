#pragma once
// The commands of treefell-cli; each returns the program's exit status.

#include <string>

#include "CliArgs.h"

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // a removal failed
constexpr int kExitUsage = 2;   // a usage error, a refusal, or a client that did not start

int RunTrees();
int RunList(const TCliArgs& args);
int RunDelete(const TCliArgs& args);

// CONTAINER as the window would hold it: a full name with its leading dot, or one of the two
// special names, however many dots were put before it.
std::string CliContainerName(const std::string& given);
