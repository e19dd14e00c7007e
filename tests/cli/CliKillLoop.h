#pragma once
// A deletion through treefell-cli killed at random points, then put back from its undo files.

#include <string>

#include "TWorkstationFixture.h"

// Deletes `container` (holding `entries` entries, itself included) of the workstation's
// primary tree once, to learn its entries and how long a deletion takes, and puts it back;
// then again under `wanted` SIGKILLs at random points in that time. Each time a deletion is done,
// every undo file it took is restored newest first, and the tree must hold again the entries it
// had, attribute by attribute. TREEFELL_TEST_KILLS asks for more kills; the seed is in the
// trace of a failure.
void ExpectKillsLoseNothing(const TWorkstationFixture& workstation, const std::string& container,
                            size_t entries, int wanted);
