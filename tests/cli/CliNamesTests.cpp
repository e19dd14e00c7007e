// Names as the commands take and show them: a name that cannot be read is a usage error, and
// control characters in names reach a terminal escaped but a file or pipe as they are.

#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

namespace {

// A user under A.Acme whose name holds any bytes.
std::string RawUserEntry(const std::string& cn) {
    return Base64Entry(cn, cn, "ou=A,o=Acme", false);
}

void WriteControlCharacterTree(TWorkstationFixture& workstation) {
    workstation.WriteSingleTree(
        "ACME_TREE", AcmeLdif(OuEntry("ou=A,o=Acme", "A") + RawUserEntry("esc\x1b[31mred") +
                              RawUserEntry("bell\a") + RawUserEntry("back\rx")));
}

}  // namespace

TEST(CliNames, ANameThatCannotBeReadIsAUsageErrorInEveryCommand) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    struct TCase {
        Strings args;
        std::string shown;  // the name as the reason gives it
    };
    for (const TCase& c : {
             TCase{{"list", "..A.Acme"}, "..A.Acme"},
             TCase{{"delete", "--dry-run", "..A.Acme"}, "..A.Acme"},
             TCase{{"delete", "--yes", "..A.Acme"}, "..A.Acme"},
             TCase{{"list", "A..Acme"}, ".A..Acme"},
             TCase{{"delete", "--yes", ".A.Acme."}, ".A.Acme."},
             TCase{{"list", ".A.Acme\\"}, ".A.Acme\\"},
         }) {
        TProcessResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 2) << c.shown;
        EXPECT_EQ(result.out, "") << c.shown;
        EXPECT_EQ(Lines(result.err),
                  Strings{"treefell-cli: \"" + c.shown +
                          "\" is not a valid container name: " + NWErrorText(kErrBadName)});
    }
    EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
}

TEST(CliNames, ControlCharactersReachATerminalEscapedAndAPipeAsTheyAre) {
    TWorkstationFixture workstation;
    WriteControlCharacterTree(workstation);
    const Strings raw = {"inetOrgPerson: esc\x1b[31mred", "inetOrgPerson: bell\a",
                         "inetOrgPerson: back\rx"};
    EXPECT_EQ(Lines(RunCli({"list", ".A.Acme"}).out), raw);

    TProcessResult shown = RunCliOnTerminal({"list", ".A.Acme"}, "", true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(Lines(shown.err), (Strings{"inetOrgPerson: esc\\x1b[31mred",
                                         "inetOrgPerson: bell\\x07", "inetOrgPerson: back\\rx"}));

    // A reason on a terminal names the object escaped too; through a pipe it does not.
    const std::string missing = ".No\x1bWhere.Acme";
    const std::string reason = "cannot open container \"" + missing + "\": ";
    EXPECT_EQ(Lines(RunCli({"list", missing}).err).at(0).rfind("treefell-cli: " + reason, 0), 0u);
    std::string onTerminal = RunCliOnTerminal({"list", missing}, "").err;
    EXPECT_NE(onTerminal.find("treefell-cli: cannot open container \".No\\x1bWhere.Acme\": "),
              std::string::npos)
        << onTerminal;
    EXPECT_EQ(onTerminal.find('\x1b'), std::string::npos) << onTerminal;

    // The deletion's log at a terminal: its own progress line is the only thing obeyed.
    TProcessResult deleted = RunCliOnTerminal({"delete", "--yes", ".A.Acme"}, "", true);
    EXPECT_EQ(deleted.status, 0);
    EXPECT_NE(deleted.err.find("Deleted inetOrgPerson: back\\rx.A.Acme"), std::string::npos)
        << deleted.err;
    EXPECT_EQ(deleted.err.find("back\rx"), std::string::npos);
    EXPECT_EQ(deleted.err.find("bell\a"), std::string::npos);
    EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});
}
