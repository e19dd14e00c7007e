#pragma once
// The data every benchmark runs on: a tree "BENCH" under O=Bench holding the subtree OU=Top
// (containers of about 1,000 leaves, under a few levels of containers) and, for listing, the
// container OU=List with leaves only, written as LDIF with a workstation file that points at
// it. The same arguments always give the same file.

#include <string>

struct TBenchTreeShape {
    long objects = 100000;  // in the subtree, Top itself included
    long listed = 0;        // leaves in OU=List; none leaves it out
};

struct TBenchTreeCounts {
    long containers = 0;  // below Top
    long leaves = 0;      // below Top
};

// Writes folder/tree.ldif and folder/workstation.json; folder must exist. False when a
// file cannot be written.
bool WriteBenchTree(const std::string& folder, const TBenchTreeShape& shape,
                    TBenchTreeCounts& counts);

constexpr const char* kBenchTreeName = "BENCH";
constexpr const char* kBenchSubtreeName = ".Top.Bench";
constexpr const char* kBenchListName = ".List.Bench";
