#pragma once
// Running treefell-cli against a temporary workstation and reading what it printed.

#include <string>
#include <vector>

#include "TProcessRunner.h"
#include "TWorkstationFixture.h"

// The program's output split into lines, without line ends (a terminal's "\r" included).
std::vector<std::string> Lines(const std::string& text);

TProcessResult RunCli(const std::vector<std::string>& args, const std::string& input = "");
TProcessResult RunCliOnTerminal(const std::vector<std::string>& args, const std::string& input,
                                bool outputOnTerminal = false);
TProcessResult RunCliWritingTo(const std::vector<std::string>& args, int output);
TProcessResult RunCliAndSignal(const std::vector<std::string>& args, int signal);
TProcessResult RunCliAndSignal(const std::vector<std::string>& args, int signal,
                               const TSignalSteer& steer);
TProcessResult RunCliKilledAfter(const std::vector<std::string>& args,
                                 std::chrono::microseconds delay);

// The undo file the last line of a deletion's standard error names; a failure when there is
// no such line.
std::string UndoFileOf(const TProcessResult& result);

// The objects of `container` in the primary tree, as `treefell-cli list` prints them.
std::vector<std::string> ListedObjects(const std::string& container);

// A workstation with the A/x/B/y tree as ACME_TREE. `treeExtra` is added to the tree's
// settings (e.g. its faults) and `topExtra` to the workstation's top level.
void WriteAcmeWorkstation(TWorkstationFixture& workstation, const std::string& treeExtra = "",
                          const std::string& topExtra = "");
