// The command line itself: help for each command and the usage errors.

#include <gtest/gtest.h>

#include "CliTestSupport.h"

using Strings = std::vector<std::string>;

// Help succeeds with status 0, writes nothing to standard error and puts the usage line first on
// standard output. The cases mix the long and the short option, with and without a command before
// it.
TEST(CliCommandLine, HelpOfEachCommandGoesToStandardOutput) {
    struct TCase {
        Strings args;
        std::string firstLine;
    };
    for (const TCase& c : {
             TCase{{"--help"}, "Usage: treefell-cli COMMAND [OPTIONS]"},
             TCase{{"-h"}, "Usage: treefell-cli COMMAND [OPTIONS]"},
             TCase{{"trees", "--help"}, "Usage: treefell-cli trees"},
             TCase{{"list", "-h"}, "Usage: treefell-cli list [--tree NAME] CONTAINER"},
             TCase{{"delete", "--help"},
                   "Usage: treefell-cli delete [--tree NAME] [--yes] [--dry-run [--check]]"},
             // Help wins over what is still missing or wrong.
             TCase{{"delete", "--bogus", "--help"},
                   "Usage: treefell-cli delete [--tree NAME] [--yes] [--dry-run [--check]]"},
             TCase{{"restore", "-h"}, "Usage: treefell-cli restore [--tree NAME] [--dry-run] FILE"},
         }) {
        // No workstation at all: help needs no client.
        TProcessResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 0) << c.args[0];
        Strings lines = Lines(result.out);
        // This has to be an ASSERT: it leaves the test when there is no output, where reading
        // lines[0] from an empty vector would be undefined.
        ASSERT_FALSE(lines.empty()) << c.args[0];
        EXPECT_EQ(lines[0], c.firstLine);
        // The general help and that of each command alike must explain the exit status. Only the
        // start of the passage is searched for, so the text around it may change.
        EXPECT_NE(result.out.find("Exit status: 0 done; 1 a removal failed"), std::string::npos);
        EXPECT_EQ(result.err, "");
    }
}

// The whole output is compared, newline included, so nothing may precede or follow the version
// line.
TEST(CliCommandLine, VersionAloneIsPrintedWithoutAClient) {
    TProcessResult result = RunCli({"--version"});
    EXPECT_EQ(result.status, 0);
    // The parts are adjacent string literals that the compiler joins, so TREEFELL_VERSION must be
    // defined as a quoted literal.
    EXPECT_EQ(result.out, "treefell-cli " TREEFELL_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

// The workstation is valid, so status 2 can only come from the arguments. The hint at the end of
// the reason depends on how far reading got: with no command or an unknown one it points to the
// general help, otherwise to the help of the command given.
TEST(CliCommandLine, UsageErrorsGiveExitTwoAndOneReason) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    struct TCase {
        Strings args;
        std::string reason;
    };
    // The cases cover missing and surplus operands, options without their value, options the
    // command does not have, and options that need or exclude one another. `--tree` as the last
    // word and `--tree=` with nothing behind it give the same reason. An option known to one
    // command is still unknown to another: `--yes` belongs to delete, yet list and restore refuse
    // it.
    for (const TCase& c : {
             TCase{{}, "no command given (see treefell-cli --help)"},
             TCase{{"remove", ".A.Acme"}, "unknown command \"remove\" (see treefell-cli --help)"},
             TCase{{"list"}, "list needs a CONTAINER (see treefell-cli list --help)"},
             TCase{{"delete", "--yes"},
                   "delete needs a CONTAINER (see treefell-cli delete --help)"},
             TCase{{"delete", "--yes", ""},
                   "CONTAINER must not be empty (see treefell-cli delete --help)"},
             TCase{{"list", ".A.Acme", ".Acme"},
                   "unexpected argument \".Acme\" (see treefell-cli list --help)"},
             TCase{{"trees", "ACME_TREE"},
                   "unexpected argument \"ACME_TREE\" (see treefell-cli trees --help)"},
             TCase{{"list", ".A.Acme", "--tree"},
                   "--tree needs a tree name (see treefell-cli list --help)"},
             TCase{{"list", "--tree=", ".A.Acme"},
                   "--tree needs a tree name (see treefell-cli list --help)"},
             TCase{{"trees", "--tree", "ACME_TREE"},
                   "unknown option \"--tree\" for trees (see treefell-cli trees --help)"},
             TCase{{"list", "--yes", ".A.Acme"},
                   "unknown option \"--yes\" for list (see treefell-cli list --help)"},
             TCase{{"list", "--dry-run", ".A.Acme"},
                   "unknown option \"--dry-run\" for list (see treefell-cli list --help)"},
             TCase{{"delete", "-y", ".A.Acme"},
                   "unknown option \"-y\" for delete (see treefell-cli delete --help)"},
             TCase{{"delete", "--check", "--yes", ".A.Acme"},
                   "--check goes with --dry-run (see treefell-cli delete --help)"},
             TCase{{"delete", "--yes", "--undo-file=", ".A.Acme"},
                   "--undo-file needs a file name (see treefell-cli delete --help)"},
             TCase{{"delete", "--yes", "--no-undo", "--undo-file", "u.ldif", ".A.Acme"},
                   "--no-undo and --undo-file exclude each other (see treefell-cli delete --help)"},
             TCase{{"restore"}, "restore needs a FILE (see treefell-cli restore --help)"},
             TCase{{"restore", "--yes", "u.ldif"},
                   "unknown option \"--yes\" for restore (see treefell-cli restore --help)"},
             TCase{{"list", "--no-undo", ".A.Acme"},
                   "unknown option \"--no-undo\" for list (see treefell-cli list --help)"},
         }) {
        TProcessResult result = RunCli(c.args);
        // The case without arguments has no first word, so args[0] would be out of range; it gets
        // a label of its own for the failure message.
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        // Comparing the whole list of lines makes sure that one reason is given and no second
        // line, such as a usage text, follows it.
        EXPECT_EQ(Lines(result.err), Strings{"treefell-cli: " + c.reason}) << shown;
    }
    // None of them touched the tree.
    EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
}

// The container would be accepted without the marker too. What the test shows is that `--` is
// itself consumed: taken as an operand, it would leave .B.A.Acme as an unexpected argument.
TEST(CliCommandLine, DoubleDashEndsTheOptions) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    TProcessResult result = RunCli({"list", "--tree", "ACME_TREE", "--", ".B.A.Acme"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out), Strings{"inetOrgPerson: y"});
}
