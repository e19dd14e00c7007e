#pragma once
// The data a deletion benchmark runs on: a tree "BENCH" under O=Bench holding the subtree
// OU=Top (containers with leaves, a few levels deep), written as LDIF with a workstation
// file that points at it, one fresh copy per run.

#include <string>

struct TBenchTreeShape {
    int objects = 100000;  // in the subtree, Top itself included
    int fanOut = 10;       // sub-containers of each container above the lowest level
    int levels = 3;        // container levels below Top
};

struct TBenchTreeCounts {
    int containers = 0;  // below Top
    int leaves = 0;
};

// Writes folder/tree.ldif and folder/workstation.json; folder must exist.
TBenchTreeCounts WriteBenchTree(const std::string& folder, const TBenchTreeShape& shape);

constexpr const char* kBenchTreeName = "BENCH";
constexpr const char* kBenchSubtreeName = ".Top.Bench";
