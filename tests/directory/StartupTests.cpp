// Starting the client, opening a connection and finding the connected trees.

#include "ClientReport.h"
#include "NETWIN32.h"
#include "TDirectoryTest.h"
#include "TStringList.h"
#include "internal/ClientState.h"

namespace {

using StartupTest = TDirectoryTest;

// Builds one element of the "connections" array. The tree name is pasted in unescaped, so it must
// hold no quote or backslash.
std::string Connection(const std::string& tree, bool primary) {
    return R"({"tree": ")" + tree + R"(", "user": "Admin.Acme", "primary": )" +
           (primary ? "true" : "false") + "}";
}

// Each tree has a file of its own: trees may not share a journal.
std::string Tree(TWorkstationFixture& station, const std::string& tree) {
    // Called while the workstation's JSON is being put together: the LDIF file is added as a side
    // effect, and the returned text is that tree's member of "trees". Arguments are evaluated
    // before the call they belong to, so the file is there before WriteWorkstation runs.
    station.AddFile(tree + ".ldif", kLdifAcmeAxBy);
    return "\"" + tree + R"(": {"ldif": ")" + tree + R"(.ldif", "defaultContext": "Acme"})";
}

// The second InitNetWare must take its success from the open handle: the workstation written in
// between would fail a real start with 65535, and it has no connection to open either.
TEST_F(StartupTest, StartsOnceAndLeavesTheClientAloneAfterwards) {
    station.WriteAcme(kLdifAcmeAxBy);
    ASSERT_EQ(InitNetWare(), 0);
    EXPECT_NE(NWConnHandle, kNoConnection);
    TConnHandle opened = NWConnHandle;

    // A client that could no longer start shows that nothing is asked of it again.
    station.WriteWorkstation(R"({"faults": {"startClient": 65535}, "connections": []})");
    EXPECT_EQ(InitNetWare(), 0);
    EXPECT_EQ(NWConnHandle, opened);
    EXPECT_TRUE(desktop.messages.empty());
}

// One way for a start to fail. `code` is checked as the return value and, through NWErrorText, as
// the end of the message; `what` is the message up to " returned error ".
struct TStartupFailure {
    const char* name;
    const char* workstation;
    TNWCode code;
    const char* what;
};

// GoogleTest finds this by its name and signature and uses it to print a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const TStartupFailure& c, std::ostream* out) {
    *out << c.name;
}

// Joins the fixture, which supplies `station` and `desktop`, with the interface that supplies
// GetParam().
class StartupFailureTest : public TDirectoryTest,
                           public ::testing::WithParamInterface<TStartupFailure> {};

// Three attempts on the same broken workstation: InitNetWare, the quiet NWInitClient, then
// InitNetWare again. Each must return the same code, while the number of boxes goes 1, 1, 2.
TEST_P(StartupFailureTest, ReportsOnceAndRunsEveryStepAgainNextTime) {
    const TStartupFailure& failure = GetParam();
    station.AddFile("tree.ldif", kLdifAcmeAxBy);
    station.WriteWorkstation(failure.workstation);

    EXPECT_EQ(InitNetWare(), failure.code);
    // A failed start must leave no handle behind, as an open one makes the next InitNetWare return
    // 0 at once.
    EXPECT_EQ(NWConnHandle, kNoConnection);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(desktop.messages[0].buttons, TMsgButtons::Ok);
    EXPECT_EQ(desktop.messages[0].text,
              std::string(failure.what) + " returned error " + NWErrorText(failure.code));

    EXPECT_EQ(NWInitClient(), failure.code);
    EXPECT_EQ(desktop.messages.size(), 1u);  // the quiet form shows nothing
    EXPECT_EQ(InitNetWare(), failure.code);
    EXPECT_EQ(desktop.messages.size(), 2u);
}

// The first case has a usable primary connection and tree, so only the startClient fault can stop
// it; its 65535 comes back as 0xFFFF. The second has no fault: the client starts and the search
// for a connection finds none.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailureTest,
    ::testing::Values(TStartupFailure{"ClientCannotStart",
                                      R"({"faults": {"startClient": 65535}, "connections": [)"
                                      R"({"tree": "ACME", "user": "Admin.Acme", "primary": true}],)"
                                      R"( "trees": {"ACME": {"ldif": "tree.ldif"}}})",
                                      0xFFFF, "Could not initialize NetWare Client. InitNetWare"},
                      TStartupFailure{"NoConnectionAtAll", R"({"connections": [], "trees": {}})",
                                      kErrNoMoreConnections,
                                      "Could not find server/tree connection. InitNetWare"}),
    [](const auto& info) { return std::string(info.param.name); });

// The client's reason for not starting is the box's details, not a line of its own; what it
// says about a start that goes on still reaches its report sink.
TEST_F(StartupTest, TheClientsReasonForNotStartingIsShownInTheBox) {
    std::vector<std::string> reported;
    SetClientReportSink([&](const std::string& line) { reported.push_back(line); });
    station.AddFile("tree.ldif", kLdifAcmeAxBy);
    // The journal deletes cn=z, which the tree does not hold: its container A has only x and B.
    // That earns a warning and does not stop the start.
    station.AddFile("tree.journal.ldif", "dn: cn=z,ou=A,o=Acme\nchangetype: delete\n\n");
    station.AddFile("broken.ldif", "dn: o=Acme\nobjectClass: organization\n\ndn: ou=A,o=Nowhere\n");
    // The warning about ACME's journal comes before BROKEN keeps the client from starting.
    station.WriteWorkstation(
        R"({"connections": [{"tree": "ACME", "primary": true}, {"tree": "BROKEN"}],
        "trees": {"ACME": {"ldif": "tree.ldif"}, "BROKEN": {"ldif": "broken.ldif"}}})");

    EXPECT_EQ(InitNetWare(), kErrClientNotStarted);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text,
              "Could not initialize NetWare Client. InitNetWare returned error " +
                  NWErrorText(kErrClientNotStarted));
    const std::string& reason = desktop.messages[0].details;
    // rfind with position 0 can match only at the start, so this checks that the reason begins
    // with the file's full path and the line number.
    EXPECT_EQ(reason.rfind(station.Folder() + "/broken.ldif: line 4: ", 0), 0u) << reason;
    EXPECT_EQ(NWStartFailureReason(), reason);
    // One line only: the journal's warning. The reason for the failed start must not be reported
    // here a second time.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("tree.journal.ldif: line 1: warning: "), std::string::npos)
        << reported[0];

    // A start that fails for want of a connection has no reason of the client's.
    station.WriteWorkstation(R"({"connections": [], "trees": {}})");
    // This follows a start that did have a reason, so the empty details below also show that the
    // earlier reason was cleared.
    EXPECT_EQ(InitNetWare(), kErrNoMoreConnections);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].details, "");
    EXPECT_EQ(NWStartFailureReason(), "");
    // The sink's lambda refers to the local `reported`, so it must not stay set once this test has
    // ended.
    SetClientReportSink(nullptr);
}

TEST_F(StartupTest, WithoutPrimaryConnectionAScannedOneIsOpened) {
    station.WriteWorkstation(R"({"connections": [)" + Connection("FIRST", false) + ", " +
                             Connection("SECOND", false) + R"(], "trees": {)" +
                             Tree(station, "FIRST") + ", " + Tree(station, "SECOND") + "}}");
    ASSERT_EQ(InitNetWare(), 0);
    EXPECT_NE(NWConnHandle, kNoConnection);
    EXPECT_TRUE(desktop.messages.empty());

    // Filled beforehand, so that a call which leaves the string untouched is told apart from one
    // that empties it.
    std::string primary = "left over";
    NWGetPrimaryTree(primary);
    EXPECT_EQ(primary, "");
}

// Five connections give four names. "acme" repeats "ACME" in another letter case and is dropped;
// "PADDED" with 26 underscores is exactly 32 characters long and loses the underscores; the "L"
// name of 40 characters is cut to 32.
TEST_F(StartupTest, EnumTreesListsDistinctTrimmedNamesInScanOrder) {
    const std::string padded = "PADDED" + std::string(26, '_');
    const std::string longName = "L" + std::string(39, 'X');
    station.WriteWorkstation(R"({"connections": [)" + Connection("ACME", false) + ", " +
                             Connection(padded, true) + ", " + Connection("acme", false) + ", " +
                             Connection(longName, false) + ", " + Connection("OTHER", false) +
                             R"(], "trees": {)" + Tree(station, "ACME") + ", " +
                             Tree(station, padded) + ", " + Tree(station, longName) + ", " +
                             Tree(station, "OTHER") + "}}");
    ASSERT_EQ(InitNetWare(), 0);

    TStringList trees;
    NWEnumTrees(trees);
    const std::vector<std::string> expected = {"ACME", "PADDED", longName.substr(0, 32), "OTHER"};
    ASSERT_EQ(trees.Count(), static_cast<int>(expected.size()));
    for (int index = 0; index < trees.Count(); ++index) {
        EXPECT_EQ(trees.Get(index), expected[index]);
        std::string name;
        // Each listed name carries its connection reference as the item's object. Asking for that
        // reference's tree must give the same trimmed name, which shows that names and references
        // were not mixed up.
        EXPECT_EQ(NWTreeNameOfConnRef(static_cast<TConnRef>(trees.Object(index)), name), 0);
        EXPECT_EQ(name, expected[index]);
    }
    // At least one call for each of the five connections, the dropped duplicate included, so the
    // desktop stays responsive during a long scan.
    EXPECT_GE(desktop.processMessagesCalls, 5);
    EXPECT_TRUE(desktop.messages.empty());  // the scan's end is not reported

    std::string primary;
    NWGetPrimaryTree(primary);
    EXPECT_EQ(primary, "PADDED");
}

TEST_F(StartupTest, ConnectionTextOfAnUnknownReferenceIsEmpty) {
    station.WriteAcme(kLdifAcmeAxBy);
    ASSERT_EQ(InitNetWare(), 0);
    std::string text = "left over";
    // A reference that no scan handed out: the call must fail and also clear the caller's old
    // text.
    EXPECT_NE(NWConnRefInfoString(0xDEAD, kConnTextTreeName, text), 0);
    EXPECT_EQ(text, "");
}

// Each connection must cost the same however many come before it: 100,000 connections to as
// many trees took minutes when each tree looked through every connection for its user and
// each listed tree through every one listed before.
TEST_F(StartupTest, OneHundredThousandConnectionsStartAndEnumerate) {
    constexpr int kConnections = 100000;
    std::string json = R"({"connections": [)";
    // Only the elements after the first begin with a comma. No "trees" section is written, so
    // these trees have no LDIF file.
    for (int i = 0; i < kConnections; ++i) {
        json += (i > 0 ? R"(, {"tree": "T)" : R"({"tree": "T)") + std::to_string(i) +
                R"(", "user": "Admin.Acme"})";
    }
    station.WriteWorkstation(json + "]}");
    ASSERT_EQ(InitNetWare(), 0);
    TStringList trees;
    trees.Add("t7");  // already listed: letter case is ignored
    NWEnumTrees(trees);
    // The count stays at 100,000 although the list began with one name: T7 is not added again,
    // which leaves 99,999 new ones.
    ASSERT_EQ(trees.Count(), kConnections);
    // The existing "t7" holds index 0, so T0 to T6 each move up by one. From T8 on the missing T7
    // makes up for that and each name sits at its own number, hence T99999 at index 99999.
    EXPECT_EQ(trees.Get(1), "T0");
    EXPECT_EQ(trees.Get(kConnections - 1), "T" + std::to_string(kConnections - 1));
    EXPECT_EQ(trees.IndexOf("T7"), 0);
}

// Underscores go only from the end: "A_B" keeps its own, and a name made of nothing else becomes
// empty. In the case of 30 T, "__" and "ZZ", the cut to 32 removes "ZZ" and bares the underscores,
// which then go too; trimming first would find none at the end and leave 32 characters.
TEST(TrimTreeNameTest, CutsTo32CharactersAndDropsTrailingUnderscores) {
    const std::string thirtyTwo(32, 'T');
    struct {
        std::string name;
        std::string trimmed;
    } cases[] = {
        {"ACME", "ACME"},
        {"ACME____", "ACME"},
        {"A_B", "A_B"},
        {thirtyTwo, thirtyTwo},
        {thirtyTwo + "TAIL", thirtyTwo},
        {std::string(30, 'T') + "__" + "ZZ", std::string(30, 'T')},  // cut first, then trimmed
        {"____", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NWTrimTreeName(c.name), c.trimmed) << c.name;
    }
}

}  // namespace
