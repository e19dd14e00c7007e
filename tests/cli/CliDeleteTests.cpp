// delete: the two walks and the final removal with their log lines, the dry run, the
// confirmation and the refusals.

#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

namespace {

// The complete log of deleting .A.Acme: the leaf objects x and y from both levels, then the inner
// container B, then A. Objects inside are logged with class and full name, the chosen container
// with a leading dot and no class.
const Strings kAxByDeleted = {"Deleted inetOrgPerson: x.A.Acme",
                              "Deleted inetOrgPerson: y.B.A.Acme",
                              "Deleted organizationalUnit: B.A.Acme", "Deleted .A.Acme"};
// What a listing of .A.Acme shows while nothing has been removed; tests that expect a refusal
// compare against it afterwards.
const Strings kAContents = {"inetOrgPerson: x", "organizationalUnit: B"};
const Strings kAcmeContents = {"inetOrgPerson: Admin", "organizationalUnit: A"};

}  // namespace

// The order matters because a container that still holds objects is refused, as the test with the
// refused removal shows. The name without a leading dot must give exactly the same log, dotted
// last line included.
TEST(CliDelete, RemovesLeavesThenContainersThenTheContainerItself) {
    for (std::string name : {".A.Acme", "A.Acme"}) {
        TWorkstationFixture workstation;
        WriteAcmeWorkstation(workstation);
        TProcessResult result = RunCli({"delete", "--yes", name});
        EXPECT_EQ(result.status, 0) << name;
        EXPECT_EQ(Lines(result.out), kAxByDeleted) << name;
        // Standard error is no terminal: no progress line, only the undo file's.
        EXPECT_EQ(Lines(result.err), Strings{"Undo file: " + UndoFileOf(result)}) << name;
        // Removals persist: the next run no longer finds A.
        EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"}) << name;
    }
}

// With nothing inside E, neither leaf objects nor inner containers add a line, and the final
// removal is all that is logged. The plan still counts one container, as the chosen one is
// included.
TEST(CliDelete, AnEmptyContainerLogsItsOwnRemovalAndItsPlan) {
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE", AcmeLdif(OuEntry("ou=E,o=Acme", "E")));

    TProcessResult plan = RunCli({"delete", "--dry-run", ".E.Acme"});
    EXPECT_EQ(plan.status, 0);
    EXPECT_EQ(Lines(plan.out),
              (Strings{"Would delete .E.Acme",
                       "Dry run: leaf objects 0, containers 1; nothing was deleted"}));
    // This runs on the workstation the dry run has just used, so it could not succeed if the plan
    // had removed E.
    TProcessResult result = RunCli({"delete", "--yes", "E.Acme"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out), Strings{"Deleted .E.Acme"});
    EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});
}

// One refusal climbs the chain: y stays, so B is not empty, and B stays, so A is not empty. The
// run goes on after each error, and x, which is deleted before the refusal, stays deleted. Error
// lines give an inner object's short name with the reason, where success lines give its full name.
TEST(CliDelete, ARefusedRemovalIsLoggedUpTheChainAndLeavesTheContainers) {
    TWorkstationFixture workstation;
    // The fault is keyed by the object's full name without a leading dot; its code must be the one
    // that kErrNoAccess stands for in the expected text.
    WriteAcmeWorkstation(workstation, R"(, "faults": {"remove": {"y.B.A.Acme": -302}})");

    TProcessResult result = RunCli({"delete", "--yes", ".A.Acme"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out),
              (Strings{"Deleted inetOrgPerson: x.A.Acme",
                       "Error deleting inetOrgPerson: y (" + NWErrorText(kErrNoAccess) + ")",
                       "Error deleting organizationalUnit: B (" +
                           NWErrorText(kErrContainerNotEmpty) + ")",
                       "Error deleting .A.Acme (" + NWErrorText(kErrContainerNotEmpty) + ")"}));
    EXPECT_EQ(ListedObjects(".Acme"), kAcmeContents);
    EXPECT_EQ(ListedObjects(".A.Acme"), Strings{"organizationalUnit: B"});
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});
}

// The fault sits on A itself, so everything below it is removed and only the last step fails. That
// single failure is enough for status 1.
TEST(CliDelete, AFailedFinalRemovalAloneGivesExitOne) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation, R"(, "faults": {"remove": {"A.Acme": -302}})");

    TProcessResult result = RunCli({"delete", "--yes", ".A.Acme"});
    EXPECT_EQ(result.status, 1);
    // A copy of the successful log in which only the last line is replaced, as the lines before it
    // must not change.
    Strings expected = kAxByDeleted;
    expected.back() = "Error deleting .A.Acme (" + NWErrorText(kErrNoAccess) + ")";
    EXPECT_EQ(Lines(result.out), expected);
    // This listing and the next together show that A has been emptied but is still in its place.
    EXPECT_EQ(ListedObjects(".A.Acme"), Strings{});
    EXPECT_EQ(ListedObjects(".Acme"), kAcmeContents);
}

// The plan keeps the order of a real run. Its counts take in the whole branch: x and y make two
// leaf objects, B and the chosen container A make two containers.
TEST(CliDelete, DryRunPrintsThePlanAndTheCountsAndRemovesNothing) {
    TWorkstationFixture workstation;
    // Even a removal the directory would refuse is only planned.
    WriteAcmeWorkstation(workstation, R"(, "faults": {"remove": {"y.B.A.Acme": -302}})");

    // No terminal and no --yes: a dry run asks nothing.
    TProcessResult result = RunCli({"delete", "--dry-run", ".A.Acme"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        Lines(result.out),
        (Strings{"Would delete inetOrgPerson: x.A.Acme", "Would delete inetOrgPerson: y.B.A.Acme",
                 "Would delete organizationalUnit: B.A.Acme", "Would delete .A.Acme",
                 "Dry run: leaf objects 2, containers 2; nothing was "
                 "deleted"}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ListedObjects(".A.Acme"), kAContents);
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});

    // Starting at B, the plan covers y as one leaf object and B as one container. The option after
    // the container shows that options may follow the operand.
    TProcessResult empty = RunCli({"delete", "--dry-run", ".B.A.Acme", "--tree", "ACME_TREE"});
    EXPECT_EQ(Lines(empty.out),
              (Strings{"Would delete inetOrgPerson: y.B.A.Acme", "Would delete .B.A.Acme",
                       "Dry run: leaf objects 1, containers 1; nothing was "
                       "deleted"}));
}

// These refusals end with status 2 and leave standard output empty. Passing --yes does not lift
// the ban on [Root] and [Public], and for [Root] a dry run is refused as well.
TEST(CliDelete, RefusesWithoutAConfirmationOrForRoot) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    struct TCase {
        Strings args;
        std::string input;
        std::string reason;
    };
    for (const TCase& c : {
             // A "yes" on a pipe is no confirmation: scripts say --yes.
             TCase{{"delete", ".A.Acme"},
                   "yes\n",
                   "standard input is not a terminal to confirm on; pass --yes to delete "
                   "\".A.Acme\" without asking"},
             TCase{{"delete", "--yes", "[Root]"}, "", "\"[Root]\" cannot be deleted"},
             TCase{{"delete", "--dry-run", ".[Root]"}, "", "\"[Root]\" cannot be deleted"},
             TCase{{"delete", "--yes", "[Public]"}, "", "\"[Public]\" cannot be deleted"},
             TCase{{"delete", "--yes", ".Nowhere.Acme"},
                   "",
                   "cannot open container \".Nowhere.Acme\": " + NWErrorText(kErrNoSuchEntry)},
         }) {
        // Only the first case sends any input; the others must be refused without an answer being
        // read.
        TProcessResult result = RunCli(c.args, c.input);
        EXPECT_EQ(result.status, 2) << c.args[1];
        EXPECT_EQ(result.out, "") << c.args[1];
        EXPECT_EQ(Lines(result.err), Strings{"treefell-cli: " + c.reason}) << c.args[1];
    }
    EXPECT_EQ(ListedObjects(".A.Acme"), kAContents);
    EXPECT_EQ(ListedObjects("[Root]"), Strings{"organization: Acme"});
}

// The cases accept y and yes in different letter case and with blanks around them. An empty line,
// a longer word such as `yess` or the end of input counts as a no.
TEST(CliDelete, AtATerminalOnlyAnExplicitYesGoesOn) {
    struct TCase {
        std::string typed;
        bool goesOn;
    };
    for (const TCase& c : {
             TCase{"y\n", true}, TCase{"YES\n", true}, TCase{"  Yes \n", true}, TCase{"n\n", false},
             TCase{"\n", false}, TCase{"yess\n", false}, TCase{"ok\n", false},
             TCase{"\x04", false},  // end of input
         }) {
        // Each answer needs a new workstation, because an accepted one removes the container that
        // the next case asks about.
        TWorkstationFixture workstation;
        WriteAcmeWorkstation(workstation);
        TProcessResult result = RunCliOnTerminal({"delete", ".A.Acme"}, c.typed);
        // The question belongs on standard error, which leaves standard output to the log alone.
        // It is searched for within the text, since other messages share that stream.
        EXPECT_NE(result.err.find("Are you sure that you want to delete the whole container "
                                  "\".A.Acme\" ? [y/yes to go on] "),
                  std::string::npos)
            << result.err;
        if (c.goesOn) {
            EXPECT_EQ(result.status, 0) << c.typed;
            EXPECT_EQ(Lines(result.out), kAxByDeleted) << c.typed;
            EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"}) << c.typed;
        } else {
            // Declining gives status 2, the same as a refusal; status 1 is kept for removals that
            // failed.
            EXPECT_EQ(result.status, 2) << c.typed;
            EXPECT_EQ(result.out, "") << c.typed;
            EXPECT_NE(result.err.find("treefell-cli: not confirmed; nothing deleted"),
                      std::string::npos)
                << c.typed;
            EXPECT_EQ(ListedObjects(".A.Acme"), kAContents) << c.typed;
        }
    }
}

// The sequence `\r\033[K` goes back to the start of the line and clears it to its end, which is
// how a progress line is overwritten and finally erased.
TEST(CliDelete, ShowsProgressOnAnErrorTerminalAndErasesIt) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    TProcessResult result = RunCliOnTerminal({"delete", "--yes", ".A.Acme"}, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out), kAxByDeleted);
    EXPECT_NE(result.err.find("\r\033[KDeleting... 1 done"), std::string::npos) << result.err;
    // The progress line is erased before the undo file's line, the last.
    size_t last = result.err.rfind("\r\033[KUndo file: " + workstation.Folder() + "/state/");
    ASSERT_NE(last, std::string::npos) << result.err;
    // The first newline after the undo file's line must be the very last character, so no progress
    // may be drawn again behind it.
    EXPECT_EQ(result.err.find('\n', last), result.err.size() - 1) << result.err;
    // The terminal turns the newline the program writes into a carriage return and a newline,
    // hence the `\r\n` here.
    EXPECT_TRUE(result.err.ends_with(".ldif\r\n")) << result.err;
}
