// treefell-cli delete interrupted at random points: restoring every undo file of the
// deletion, newest first, gives back the tree as it was, entry by entry.

#include "CliKillLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "CliTestSupport.h"
#include "D_NW.h"
#include "TestFiles.h"

namespace {

using Strings = std::vector<std::string>;

// A guard only: runs interrupted before they remove anything do not end a deletion.
constexpr int kMostRunsEach = 20;

// The entries of a whole undo file, each as its text, sorted.
Strings SortedEntries(const std::string& path) {
    Strings entries = UndoFileEntries(FileText(path));
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::set<std::string> UndoFiles(const std::string& folder) {
    std::set<std::string> files;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        files.insert(file.path().string());
    }
    return files;
}

// An entry kept but not removed when the program was killed is there already.
void RestoreNewestFirst(const Strings& files) {
    const std::string exists = "(" + NWErrorText(kErrEntryExists) + ")";
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        TProcessResult restored = RunCli({"restore", *file});
        EXPECT_TRUE(restored.status == 0 || restored.status == 1) << *file << ": " << restored.err;
        for (const std::string& line : Lines(restored.out)) {
            EXPECT_TRUE(line.starts_with("Restored ") ||
                        (line.starts_with("Error restoring ") && line.ends_with(exists)))
                << *file << ": " << line;
        }
    }
}

// The tree holds K as `reference` has it: a deletion that is not killed keeps exactly those
// entries, and its undo file puts them back.
void ExpectTreeAsReference(const Strings& deleteArgs, const Strings& reference) {
    TProcessResult deleted = RunCli(deleteArgs);
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    std::string undoFile = UndoFileOf(deleted);
    EXPECT_EQ(SortedEntries(undoFile), reference);
    TProcessResult restored = RunCli({"restore", undoFile});
    ASSERT_EQ(restored.status, 0) << restored.err;
}

}  // namespace

int WantedInterruptions(int least) {
    const char* asked = std::getenv("TREEFELL_TEST_KILLS");
    return asked == nullptr ? least : std::max(least, std::atoi(asked));
}

void ExpectInterruptionsLoseNothing(const TWorkstationFixture& workstation,
                                    const std::string& container, size_t entries, int wanted,
                                    const TInterruptedRun& run) {
    const Strings deleteArgs = {"delete", "--yes", container};
    std::string folder = workstation.Folder() + "/state/treefell/undo";
    auto start = std::chrono::steady_clock::now();
    TProcessResult first = RunCli(deleteArgs);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(first.status, 0) << first.err;
    std::string firstFile = UndoFileOf(first);
    Strings reference = SortedEntries(firstFile);
    ASSERT_EQ(reference.size(), entries);
    ASSERT_EQ(RunCli({"restore", firstFile}).status, 0);

    unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Strings files;  // of the deletion under way, oldest first
    int interruptions = 0;
    int cycles = 0;
    for (int attempt = 0; attempt < kMostRunsEach * (wanted + 1); ++attempt) {
        if (RunCli({"list", container}).status != 0) {
            // The deletion is done: put it back from every file it took.
            RestoreNewestFirst(files);
            files.clear();
            ExpectTreeAsReference(deleteArgs, reference);
            ++cycles;
            if (interruptions >= wanted || ::testing::Test::HasFatalFailure()) {
                break;
            }
        }
        std::set<std::string> before = UndoFiles(folder);
        TProcessResult result;
        bool interrupted = false;
        if (interruptions < wanted) {
            interrupted = run(deleteArgs, took, random, result);
        } else {
            result = RunCli(deleteArgs);
        }
        for (const std::string& file : UndoFiles(folder)) {
            if (before.count(file) == 0) {
                files.push_back(file);
            }
        }
        if (interrupted) {
            ++interruptions;
        } else {
            ASSERT_EQ(result.status, 0) << result.err;
        }
    }
    EXPECT_GE(interruptions, wanted);
    EXPECT_GE(cycles, 1);
    EXPECT_EQ(files, Strings{});
}

void ExpectKillsLoseNothing(const TWorkstationFixture& workstation, const std::string& container,
                            size_t entries, int wanted) {
    ExpectInterruptionsLoseNothing(workstation, container, entries, WantedInterruptions(wanted),
                                   [](const Strings& deleteArgs, std::chrono::microseconds took,
                                      std::mt19937& random, TProcessResult& result) {
                                       std::uniform_int_distribution<long> delay(0, took.count());
                                       result = RunCliKilledAfter(
                                           deleteArgs, std::chrono::microseconds(delay(random)));
                                       return result.status == -1;
                                   });
}
