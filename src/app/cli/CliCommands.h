#pragma once
// The commands of treefell-cli; each returns the program's exit status.

#include "CliArgs.h"

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // a removal failed
constexpr int kExitUsage = 2;   // a usage error, a refusal, or a client that did not start

int RunTrees();
int RunList(const TCliArgs& args);
int RunDelete(const TCliArgs& args);
