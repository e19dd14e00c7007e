// treefell-cli delete killed with SIGKILL at random points on the built-in tree: restoring
// every undo file of the deletion, newest first, gives back the tree as it was, entry by
// entry. The seed is in the trace of a failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

namespace {

constexpr int kKills = 20;
// A guard only: runs killed before they remove anything do not end a deletion.
constexpr int kMostRuns = 400;

const Strings kDeleteK = {"delete", "--yes", ".K.Acme"};

// K holding two containers of users and users of its own, with values in base64.
std::string KillTree() {
    std::string entries = OuEntry("ou=K,o=Acme", "K");
    for (const std::string ou : {"K1", "K2"}) {
        std::string dn = "ou=" + ou + ",ou=K,o=Acme";
        entries += OuEntry(dn, ou);
        for (int i = 0; i < 10; ++i) {
            std::string cn = ou + "u" + std::to_string(i);
            entries += "dn: cn=" + cn + "," + dn + "\nobjectClass: inetOrgPerson\ncn: " + cn +
                       "\nsn: " + cn + "\ndescription:: w6l0w6k=\nmail: " + cn +
                       "@acme.example\n\n";
        }
    }
    for (int i = 0; i < 5; ++i) {
        std::string cn = "top" + std::to_string(i);
        entries += UserEntry("cn=" + cn + ",ou=K,o=Acme", cn);
    }
    return AcmeLdif(entries);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The entries of a whole undo file, each as its text, sorted.
Strings SortedEntries(const std::string& path) {
    std::string text = FileText(path);
    Strings entries;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\n\n", at);
        std::string piece = text.substr(at, end == std::string::npos ? end : end + 1 - at);
        if (!piece.starts_with("version:") && !piece.starts_with("#")) {
            entries.push_back(piece);
        }
        at = end == std::string::npos ? text.size() : end + 2;
    }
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

// An entry kept but not removed when the program was killed is there already; the only
// other words are the warnings about files that end cut off.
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
        for (const std::string& line : Lines(restored.err)) {
            EXPECT_TRUE(line.starts_with("treefell-cli: warning: " + *file + ": ")) << line;
        }
    }
}

// The tree holds K as `reference` has it: a deletion that is not killed keeps exactly those
// entries, and its undo file puts them back.
void ExpectTreeAsReference(const Strings& reference) {
    TProcessResult deleted = RunCli(kDeleteK);
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    std::string undoFile = UndoFileOf(deleted);
    EXPECT_EQ(SortedEntries(undoFile), reference);
    TProcessResult restored = RunCli({"restore", undoFile});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.err, "");
}

}  // namespace

TEST(CliKill, RestoringEveryUndoFileNewestFirstGivesBackTheTreeAfterKillsAtRandomPoints) {
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE", KillTree());
    std::string folder = workstation.Folder() + "/state/treefell/undo";
    auto start = std::chrono::steady_clock::now();
    TProcessResult first = RunCli(kDeleteK);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(first.status, 0) << first.err;
    std::string firstFile = UndoFileOf(first);
    Strings reference = SortedEntries(firstFile);
    ASSERT_EQ(reference.size(), 28u);
    ASSERT_EQ(RunCli({"restore", firstFile}).status, 0);

    unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, took.count());
    Strings files;  // of the deletion under way, oldest first
    int kills = 0;
    int cycles = 0;
    for (int run = 0; run < kMostRuns; ++run) {
        if (RunCli({"list", ".K.Acme"}).status != 0) {
            // The deletion is done: put it back from every file it took.
            RestoreNewestFirst(files);
            files.clear();
            ExpectTreeAsReference(reference);
            ++cycles;
            if (kills >= kKills || HasFatalFailure()) {
                break;
            }
        }
        std::set<std::string> before = UndoFiles(folder);
        TProcessResult result =
            kills < kKills ? RunCliKilledAfter(kDeleteK, std::chrono::microseconds(delay(random)))
                           : RunCli(kDeleteK);
        for (const std::string& file : UndoFiles(folder)) {
            if (before.count(file) == 0) {
                files.push_back(file);
            }
        }
        if (result.status == -1) {
            ++kills;
        } else {
            ASSERT_EQ(result.status, 0) << result.err;
        }
    }
    EXPECT_GE(kills, kKills);
    EXPECT_GE(cycles, 1);
    EXPECT_EQ(files, Strings{});
}
