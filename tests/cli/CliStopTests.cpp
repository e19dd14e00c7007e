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
    for (const TCase& c : {
             TCase{"during the leaf walk", 3, 100, SIGINT, 130},
             TCase{"during the container walk", 300, 0, SIGTERM, 143},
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

TEST(CliStop, AnOutputThatFailsStopsTheDeletionAndSaysWhy) {
    struct TCase {
        const char* title;
        int error;
    };
    for (const TCase& c :
         {TCase{"a reader that went away", EPIPE}, TCase{"a full device", ENOSPC}}) {
        SCOPED_TRACE(c.title);
        TWorkstationFixture workstation;
        WriteAcmeWorkstation(workstation);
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
        TProcessResult result = RunCliWritingTo({"delete", "--yes", ".A.Acme"}, output);
        close(output);

        EXPECT_EQ(result.status, 1);
        // The first removal was done, but its line was lost: the summary counts it.
        EXPECT_EQ(Lines(result.err),
                  (Strings{"treefell-cli: cannot write standard output: " +
                               std::string(std::strerror(c.error)),
                           "Stopped: 1 leaf objects and 0 containers deleted; 3 left",
                           "Undo file: " + UndoFileOf(result)}));
        EXPECT_EQ(ListedObjects(".A.Acme"), Strings{"organizationalUnit: B"});
        EXPECT_EQ(Lines(RunCli({"delete", "--yes", ".A.Acme"}).out),
                  (Strings{"Deleted inetOrgPerson: y.B.A.Acme",
                           "Deleted organizationalUnit: B.A.Acme", "Deleted .A.Acme"}));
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
    EXPECT_EQ(Lines(result.err),
              (Strings{"treefell-cli: cannot write standard output: " +
                           std::string(std::strerror(ENOSPC)),
                       "Stopped: 1 leaf objects and 0 containers deleted; what is left cannot be "
                       "counted",
                       "Undo file: " + UndoFileOf(result)}));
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
                   {reason, "Stopped: nothing was deleted (dry run)"}},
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
