// A deletion stopped from outside (a signal) or by its own output (a reader gone, a full
// disk): it stops between two removals, says what it did and what is left, and the next run
// finishes the job.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CliTestSupport.h"

using Strings = std::vector<std::string>;

namespace {

struct TStopCounts {
    long leaves = -1;
    long containers = -1;
    long left = -1;
};

TStopCounts StopCounts(const std::string& line) {
    TStopCounts counts;
    char tail = 0;
    int got = std::sscanf(line.c_str(),
                          "Stopped: %ld leaf objects and %ld containers deleted; %ld left%c",
                          &counts.leaves, &counts.containers, &counts.left, &tail);
    return got == 3 ? counts : TStopCounts{};
}

long PlannedObjects(const std::string& container) {
    Strings lines = Lines(RunCli({"delete", "--dry-run", container}).out);
    long leaves = -1, containers = -1;
    if (lines.empty() ||
        std::sscanf(lines.back().c_str(), "Dry run: leaf objects %ld, containers %ld", &leaves,
                    &containers) != 2) {
        return -1;
    }
    return leaves + containers;
}

// Big.Acme holding `branches` containers of `leavesEach` users each.
std::string BigLdif(int branches, int leavesEach) {
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    for (int branch = 0; branch < branches; ++branch) {
        std::string ou = "b" + std::to_string(branch);
        std::string dn = "ou=" + ou + ",ou=Big,o=Acme";
        entries += OuEntry(dn, ou);
        for (int leaf = 0; leaf < leavesEach; ++leaf) {
            std::string cn = "u" + std::to_string(leaf);
            entries += UserEntry("cn=" + cn + "," + dn, cn);
        }
    }
    return AcmeLdif(entries);
}

}  // namespace

TEST(CliStop, ASignalStopsBetweenTwoRemovalsAndTheNextRunFinishes) {
    struct TCase {
        const char* title;
        int branches;
        int leavesEach;
        int signal;
        int status;
    };
    // Several batches of removals and of lines, so that the signal comes in the middle.
    for (const TCase& c : {
             TCase{"during the leaf walk", 3, 5000, SIGINT, 130},
             TCase{"during the container walk", 15000, 0, SIGTERM, 143},
         }) {
        SCOPED_TRACE(c.title);
        TWorkstationFixture workstation;
        workstation.WriteSingleTree("ACME_TREE", BigLdif(c.branches, c.leavesEach));
        long total = c.branches * (c.leavesEach + 1L) + 1;

        TProcessResult result = RunCliAndSignal({"delete", "--yes", ".Big.Acme"}, c.signal);
        EXPECT_EQ(result.status, c.status);
        Strings err = Lines(result.err);
        ASSERT_EQ(err.size(), 2u) << result.err;
        EXPECT_EQ(err[1], "Undo file: " + UndoFileOf(result));
        TStopCounts counts = StopCounts(err[0]);
        ASSERT_GE(counts.left, 0) << err[0];
        // Every removal was logged, and nothing but removals: the container itself stays.
        Strings log = Lines(result.out);
        EXPECT_EQ(counts.leaves + counts.containers, static_cast<long>(log.size()));
        for (const std::string& line : log) {
            EXPECT_TRUE(line.starts_with("Deleted ") && line != "Deleted .Big.Acme") << line;
        }
        EXPECT_EQ(counts.leaves + counts.containers + counts.left, total);
        EXPECT_GT(counts.left, 1);
        EXPECT_EQ(PlannedObjects(".Big.Acme"), counts.left);

        TProcessResult finish = RunCli({"delete", "--yes", ".Big.Acme"});
        EXPECT_EQ(finish.status, 0);
        Strings rest = Lines(finish.out);
        EXPECT_EQ(static_cast<long>(rest.size()), counts.left);
        EXPECT_EQ(rest.back(), "Deleted .Big.Acme");
        EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});
    }
}

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

// A batch of lines that cannot be written stops the deletion once the removals in flight are
// made: each of them is in the journal and the undo file, and the reason counts the removals
// whose lines were lost. On a small tree that is the whole deletion, in one batch.
TEST(CliStop, AnOutputThatFailsStopsTheDeletionAtTheEndOfItsBatchAndSaysWhy) {
    struct TCase {
        const char* title;
        int error;
        int branches;  // of BigLdif, or 0 for the A/x/B/y tree
    };
    for (const TCase& c : {TCase{"a reader that went away, one batch", EPIPE, 0},
                           TCase{"a full device, one batch", ENOSPC, 0},
                           TCase{"a reader that went away, many batches", EPIPE, 4},
                           TCase{"a full device, many batches", ENOSPC, 4}}) {
        SCOPED_TRACE(c.title);
        TWorkstationFixture workstation;
        const std::string container = c.branches > 0 ? ".Big.Acme" : ".A.Acme";
        long total = 4;
        if (c.branches > 0) {
            workstation.WriteSingleTree("ACME_TREE", BigLdif(c.branches, 5000));
            total = c.branches * 5001L + 1;
        } else {
            WriteAcmeWorkstation(workstation);
        }
        int output = -1;
        if (c.error == EPIPE) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            close(ends[0]);
            output = ends[1];
        } else {
            output = open("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(output, 0);
        }
        TProcessResult result = RunCliWritingTo({"delete", "--yes", container}, output);
        close(output);

        EXPECT_EQ(result.status, 1);
        Strings err = Lines(result.err);
        ASSERT_EQ(err.size(), 3u) << result.err;
        long unshown = -1;
        char tail = 0;
        std::string reason =
            "treefell-cli: cannot write standard output: " + std::string(std::strerror(c.error)) +
            "; the lines of %ld removals "
            "were not shown%c";
        EXPECT_EQ(std::sscanf(err[0].c_str(), reason.c_str(), &unshown, &tail), 1) << err[0];
        TStopCounts counts = StopCounts(err[1]);
        ASSERT_GE(counts.left, 0) << err[1];
        // No line was shown, so every removal made is counted, and each is in both files.
        EXPECT_EQ(counts.leaves + counts.containers, unshown);
        EXPECT_EQ(counts.leaves + counts.containers + counts.left, total);
        std::string journal =
            workstation.ReadFile(c.branches > 0 ? "tree.journal.ldif" : "acme.journal.ldif");
        EXPECT_EQ(static_cast<long>(Occurrences(journal, "changetype: delete\n")), unshown);
        std::string undoFile = UndoFileOf(result);
        std::ifstream in(undoFile, std::ios::binary);
        std::string undo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(static_cast<long>(Occurrences(undo, "\ndn: ")), unshown);
        if (c.branches > 0) {
            // Stopped after the first batch of lines, with most of the tree left, which the
            // next run deletes.
            EXPECT_GT(counts.left, total / 2);
            TProcessResult finish = RunCli({"delete", "--yes", container});
            EXPECT_EQ(finish.status, 0) << finish.err;
            EXPECT_EQ(static_cast<long>(Lines(finish.out).size()), counts.left);
        } else {
            EXPECT_EQ(counts.left, 0);
        }
        EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});
    }
}

// The stop line counts what is left by walking it again; when that walk cannot read it all,
// the line says so rather than give the part it counted.
TEST(CliStop, WhatIsLeftThatCannotBeReadIsNotGivenANumber) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation, R"(, "faults": {"nextObject": {"y.B.A.Acme": -302}})");
    int output = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(output, 0);
    TProcessResult result = RunCliWritingTo({"delete", "--yes", ".A.Acme"}, output);
    close(output);

    EXPECT_EQ(result.status, 1);
    Strings err = Lines(result.err);
    ASSERT_EQ(err.size(), 3u) << result.err;
    EXPECT_TRUE(err[0].starts_with("treefell-cli: cannot write standard output: " +
                                   std::string(std::strerror(ENOSPC)) + "; the lines of "))
        << err[0];
    EXPECT_EQ(err[1],
              "Stopped: 1 leaf objects and 0 containers deleted; what is left cannot be counted");
    EXPECT_EQ(err[2], "Undo file: " + UndoFileOf(result));
}

TEST(CliStop, EveryCommandSaysWhenItsOutputIsLost) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string reason =
        "treefell-cli: cannot write standard output: " + std::string(std::strerror(ENOSPC));
    struct TCase {
        Strings args;
        Strings err;
    };
    for (const TCase& c : {
             TCase{{"trees"}, {reason}},
             TCase{{"list", ".A.Acme"}, {reason}},
             TCase{{"--help"}, {reason}},
             TCase{{"delete", "--dry-run", ".A.Acme"},
                   {reason + "; the lines of 4 planned removals were not shown",
                    "Stopped: nothing was deleted (dry run)"}},
         }) {
        int output = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(output, 0);
        TProcessResult result = RunCliWritingTo(c.args, output);
        close(output);
        EXPECT_EQ(result.status, 1) << c.args[0];
        EXPECT_EQ(Lines(result.err), c.err) << c.args[0];
    }
    EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
}
