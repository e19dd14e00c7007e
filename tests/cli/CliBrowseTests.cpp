// trees and list: what the client reports, in its order, and the start-up failures.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

// BETA_TREE is connected twice and comes first, so the expected output shows that the duplicate is
// dropped and that neither the alphabet nor the primary flag of ACME_TREE decides the order.
TEST(CliTrees, PrintsEachConnectedTreeOnceInScanOrder) {
    TWorkstationFixture workstation;
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    workstation.AddFile("beta.ldif", "dn: o=Beta\nobjectClass: organization\no: Beta\n");
    workstation.WriteWorkstation(R"({"connections": [
        {"tree": "BETA_TREE", "user": "Admin.Beta"},
        {"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true},
        {"tree": "BETA_TREE", "user": "Admin.Beta"}],
      "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "Acme"},
                "BETA_TREE": {"ldif": "beta.ldif", "defaultContext": "Beta"}}})");

    TProcessResult result = RunCli({"trees"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out), (Strings{"BETA_TREE", "ACME_TREE"}));
    EXPECT_EQ(result.err, "");
}

// Each listing goes one level deep: y lies in B, so it is missing under A and appears only when B
// is listed. A container may be written with or without its leading dot, and so may [Root].
TEST(CliList, PrintsClassAndNameOfEachObjectInClientOrder) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    struct TCase {
        std::string container;
        Strings lines;
    };
    for (const TCase& c : {
             TCase{".A.Acme", {"inetOrgPerson: x", "organizationalUnit: B"}},
             TCase{"A.Acme", {"inetOrgPerson: x", "organizationalUnit: B"}},
             TCase{".B.A.Acme", {"inetOrgPerson: y"}},
             TCase{"[Root]", {"organization: Acme"}},
             TCase{".[Root]", {"organization: Acme"}},
         }) {
        TProcessResult result = RunCli({"list", c.container});
        EXPECT_EQ(result.status, 0) << c.container;
        EXPECT_EQ(Lines(result.out), c.lines) << c.container;
        EXPECT_EQ(result.err, "") << c.container;
    }
}

// The expected reason is built with NWErrorText, so the test ties the message to the error code
// and not to a wording repeated here.
TEST(CliList, MissingContainerIsRefusedWithItsReason) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    TProcessResult result = RunCli({"list", ".Nowhere.Acme"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Lines(result.err), Strings{"treefell-cli: cannot open container \".Nowhere.Acme\": " +
                                         NWErrorText(kErrNoSuchEntry)});
}

// The two trees hold different objects, so the listing itself tells which one answered: z is
// defined in beta.ldif alone.
TEST(CliTree, ChoosesAConnectedTreeAndRefusesOthers) {
    TWorkstationFixture workstation;
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    workstation.AddFile("beta.ldif",
                        "dn: o=Beta\nobjectClass: organization\no: Beta\n\n"
                        "dn: cn=z,o=Beta\nobjectClass: inetOrgPerson\ncn: z\nsn: z\n");
    workstation.WriteWorkstation(R"({"connections": [
        {"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true},
        {"tree": "BETA_TREE", "user": "Admin.Beta"}],
      "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "Acme"},
                "BETA_TREE": {"ldif": "beta.ldif", "defaultContext": "Beta"}}})");

    // The lower-case spelling must reach the same tree, as letter case does not count in tree
    // names.
    for (std::string name : {"BETA_TREE", "beta_tree"}) {
        TProcessResult result = RunCli({"list", "--tree", name, ".Beta"});
        EXPECT_EQ(result.status, 0) << name;
        EXPECT_EQ(Lines(result.out), Strings{"inetOrgPerson: z"}) << name;
    }
    // The name may also be joined to the option with an equals sign. [Root] exists in either tree,
    // so seeing only Beta proves that the primary tree was not used instead.
    EXPECT_EQ(Lines(RunCli({"list", "--tree=BETA_TREE", "[Root]"}).out),
              Strings{"organization: Beta"});

    // Without --tree the primary tree is used, where .Beta does not exist.
    EXPECT_EQ(RunCli({"list", ".Beta"}).status, 2);

    // The delete carries --yes, so only the unconnected tree name holds it back. Falling back to
    // the primary tree would remove .A.Acme, which the listing after the loop would reveal.
    for (const Strings& args : {Strings{"list", "--tree", "GAMMA_TREE", ".Acme"},
                                Strings{"delete", "--yes", "--tree", "GAMMA_TREE", ".A.Acme"}}) {
        TProcessResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_EQ(Lines(result.err),
                  Strings{"treefell-cli: tree \"GAMMA_TREE\" is not connected (see treefell-cli "
                          "trees)"})
            << args[0];
    }
    EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
}

// A single connected tree does not become the default by being the only one; it takes the
// `primary` flag, which this workstation leaves out.
TEST(CliTree, WithoutAPrimaryConnectionATreeMustBeNamed) {
    TWorkstationFixture workstation;
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    workstation.WriteWorkstation(R"({"connections": [{"tree": "ACME_TREE", "user": "Admin.Acme"}],
      "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "Acme"}}})");

    TProcessResult result = RunCli({"list", ".A.Acme"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.err),
              Strings{"treefell-cli: no primary tree is connected; name one with --tree"});
    // The same workstation works once the tree is named, so the refusal above comes from the
    // missing flag and not from a broken connection.
    EXPECT_EQ(Lines(RunCli({"list", "--tree", "ACME_TREE", ".B.A.Acme"}).out),
              Strings{"inetOrgPerson: y"});
}

// Each start-up failure is run through three commands and must look the same in all of them:
// status 2, nothing on standard output and a single line that begins with `Error: `, where the
// refusals of a started client begin with the program's name.
TEST(CliStart, AClientThatDoesNotStartGivesExitTwoAndOneLine) {
    struct TCase {
        std::string workstation;  // empty: no workstation file at all
        std::string reason;       // "@" stands for the workstation's folder
    };
    // Two JSON members without the enclosing braces, so that a case can add a `faults` member
    // before it closes the object.
    const std::string connection =
        R"("connections": [{"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true}],
           "trees": {"ACME_TREE": {"ldif": "acme.ldif"}})";
    // The cases that carry a reason from the client append it to this text after a colon.
    const std::string notStarted =
        "Could not initialize NetWare Client. InitNetWare returned error " +
        NWErrorText(kErrClientNotStarted);
    for (const TCase& c : {
             // Here the workstation is complete and only the injected fault stops the client, so
             // no further reason follows. The next case has no connections at all and expects a
             // different message, about the connection instead of the initialization.
             TCase{"{" + connection + R"(, "faults": {"startClient": 65535}})", notStarted},
             TCase{R"({"connections": [], "trees": {}})",
                   "Could not find server/tree connection. InitNetWare returned error " +
                       NWErrorText(kErrNoMoreConnections)},
             // The client's own reason joins the line instead of a line of its own.
             TCase{"", notStarted + ": @/workstation.json: the workstation file cannot be read (" +
                           std::strerror(ENOENT) + ")"},
             TCase{
                 R"({"connections": [{"tree": "ACME_TREE", "primary": true}],
                       "trees": {"ACME_TREE": {"ldif": "gone.ldif"}}})",
                 notStarted + ": @/gone.ldif: line 0: cannot be opened: " + std::strerror(ENOENT)},
         }) {
        // Neither a container argument nor --yes may change the outcome, because the start fails
        // before the command does its work.
        for (const Strings& args : {Strings{"trees"}, Strings{"list", ".A.Acme"},
                                    Strings{"delete", "--yes", ".A.Acme"}}) {
            TWorkstationFixture workstation;
            workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
            workstation.WriteWorkstation(c.workstation);
            if (c.workstation.empty()) {
                // Removing the file is what makes ENOENT the expected reason; an empty file could
                // still be opened.
                std::filesystem::remove(workstation.WorkstationPath());
            }
            std::string reason = c.reason;
            // The folder is known only once the fixture exists, so the table holds a placeholder
            // that is filled in here. Cases without an @ pass through unchanged.
            if (size_t at = reason.find('@'); at != std::string::npos) {
                reason.replace(at, 1, workstation.Folder());
            }
            TProcessResult result = RunCli(args);
            EXPECT_EQ(result.status, 2) << args[0];
            EXPECT_EQ(result.out, "") << args[0];
            EXPECT_EQ(Lines(result.err), Strings{"Error: " + reason}) << args[0];
        }
    }
}
