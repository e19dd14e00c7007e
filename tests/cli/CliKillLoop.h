#pragma once
// A deletion through treefell-cli killed at random points, then put back from its undo files.

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TProcessRunner.h"
#include "TWorkstationFixture.h"

// One run of a deletion that something may interrupt: `took` is how long a whole deletion
// takes. Says whether this run was interrupted; a run that was not must succeed.
using TInterruptedRun =
    std::function<bool(const std::vector<std::string>& deleteArgs, std::chrono::microseconds took,
                       std::mt19937& random, TProcessResult& result)>;

// Deletes `container` (holding `entries` entries, itself included) of the workstation's
// primary tree once, to learn its entries and how long a deletion takes, and puts it back;
// then again through `run` until `wanted` runs were interrupted. Each time a deletion is done,
// every undo file it took is restored newest first, and the tree must hold again the entries
// it had, attribute by attribute. The seed is in the trace of a failure.
void ExpectInterruptionsLoseNothing(const TWorkstationFixture& workstation,
                                    const std::string& container, size_t entries, int wanted,
                                    const TInterruptedRun& run);

// `least`, or more when TREEFELL_TEST_KILLS asks for a longer loop.
int WantedInterruptions(int least);

// The same, the runs killed with SIGKILL at random points, `WantedInterruptions(wanted)` times.
void ExpectKillsLoseNothing(const TWorkstationFixture& workstation, const std::string& container,
                            size_t entries, int wanted);
