// Listing a container into the browsing lists, and walking a subtree with a visitor.

#include <chrono>

#include "NETWIN32.h"
#include "TDirectoryTest.h"
#include "TStringList.h"
#include "internal/ClientState.h"

namespace {

using ListTest = TDirectoryTest;
using WalkTest = TDirectoryTest;

// A holding container B (with leaf y) before leaf x: the other listing order.
const std::string kLdifAcmeByX =
    AcmeLdif(OuEntry("ou=A,o=Acme", "A") + OuEntry("ou=B,ou=A,o=Acme", "B") +
             UserEntry("cn=y,ou=B,ou=A,o=Acme", "y") + UserEntry("cn=x,ou=A,o=Acme", "x"));

// Joins each row's text and its object value with a bar, so one comparison checks both: "x" with
// value 0 becomes "x|0".
std::vector<std::string> Texts(const TStringList& list) {
    std::vector<std::string> texts;
    for (int index = 0; index < list.Count(); ++index) {
        texts.push_back(list.Get(index) + "|" + std::to_string(list.Object(index)));
    }
    return texts;
}

TEST_F(ListTest, FillsBothListsInDeliveryOrderWithTheClassPrefix) {
    StartAcme(kLdifAcmeAxBy);
    TStringList containers, objects;
    // With the prefix on, a row's object value is the offset where the name starts:
    // "inetOrgPerson: " has 15 characters and "organizationalUnit: " has 20. Rows of the container
    // list carry no prefix, so their value is 0.
    DSListObjects(ctx, ".A.Acme", &containers, &objects, "", true);
    EXPECT_EQ(Texts(containers), (std::vector<std::string>{"B|0"}));
    EXPECT_EQ(Texts(objects),
              (std::vector<std::string>{"inetOrgPerson: x|15", "organizationalUnit: B|20"}));
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
    // The recorded changes prove that the hourglass was shown; the final shape alone would also
    // pass if the cursor had never changed.
    EXPECT_EQ(desktop.cursorChanges,
              (std::vector<TCursorShape>{TCursorShape::Hourglass, TCursorShape::Default}));
}

TEST_F(ListTest, WithoutPrefixOrWithAFilterOrWithOneListAbsent) {
    StartAcme(kLdifAcmeAxBy);
    TStringList objects;
    // Without the prefix the name starts at 0, so both rows carry 0.
    DSListObjects(ctx, "A.Acme", nullptr, &objects, "", false);
    EXPECT_EQ(Texts(objects), (std::vector<std::string>{"x|0", "B|0"}));

    // Cleared between the calls so that each expectation sees the rows of one listing only.
    objects.Clear();
    DSListObjects(ctx, ".A.Acme", nullptr, &objects, "organizationalUnit", true);
    EXPECT_EQ(Texts(objects), (std::vector<std::string>{"organizationalUnit: B|20"}));

    objects.Clear();
    DSListObjects(ctx, ".A.Acme", nullptr, &objects, "organizationalunit", true);
    EXPECT_EQ(objects.Count(), 0);  // the filter is compared exactly

    TStringList containers;
    DSListObjects(ctx, ".A.Acme", &containers, nullptr, "", true);
    EXPECT_EQ(Texts(containers), (std::vector<std::string>{"B|0"}));
}

TEST_F(ListTest, AnEmptyOrUnlistableContainerLeavesTheListsUntouched) {
    // Gives three ways to add no rows: B is emptied by the removal below and lists with code 0, A
    // is refused with -302, and Nowhere does not exist.
    StartAcme(kLdifAcmeAxBy, R"({"list": {"A.Acme": -302}})");
    ASSERT_EQ(DSRemoveObject(ctx, ".y.B.A.Acme"), 0);
    for (const char* container : {".B.A.Acme", ".A.Acme", ".Nowhere.Acme"}) {
        TStringList containers, objects;
        // A row put in beforehand shows that the listing neither clears the lists nor adds to
        // them.
        containers.Add("kept");
        objects.Add("kept");
        TNWCode code = DSListObjects(ctx, container, &containers, &objects, "", true);
        EXPECT_EQ(code, std::string(container) == ".B.A.Acme" ? 0
                        : std::string(container) == ".A.Acme" ? -302
                                                              : kErrNoSuchEntry)
            << container;
        EXPECT_EQ(Texts(containers), (std::vector<std::string>{"kept|0"})) << container;
        EXPECT_EQ(Texts(objects), (std::vector<std::string>{"kept|0"})) << container;
    }
    // Failures come back as codes only; the listing itself opens no message box.
    EXPECT_TRUE(desktop.messages.empty());
}

// The listing tells its caller that it ended on an object it could not read, not at the end.
TEST_F(ListTest, AListingEndedByAnUnreadableObjectSaysSo) {
    StartAcme(AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=x,ou=A,o=Acme", "x") +
                       UserEntry("cn=y,ou=A,o=Acme", "y") + UserEntry("cn=z,ou=A,o=Acme", "z")),
              R"({"nextObject": {"y.A.Acme": -302}})");
    TStringList objects;
    // x is read, y fails and z is never reached, so the row already added stays while the code
    // reports the early end.
    EXPECT_EQ(DSListObjects(ctx, ".A.Acme", nullptr, &objects, "", false), -302);
    EXPECT_EQ(Texts(objects), (std::vector<std::string>{"x|0"}));
    objects.Clear();
    // The failure belongs to y alone: its grandparent still lists to the end, giving Admin and A.
    EXPECT_EQ(DSListObjects(ctx, ".Acme", nullptr, &objects, "", false), 0);
    EXPECT_EQ(objects.Count(), 2);
}

// What RecordVisit collects, and where it raises the stop flag. stopFlag may stay null only while
// no visited name equals stopAt; the empty default matches no named object.
struct TVisits {
    std::vector<std::string> names;  // "container/name"
    bool* stopFlag = nullptr;
    std::string stopAt;
    int liveContextsAtStop = 0;
};

void RecordVisit(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& visits = *static_cast<TVisits*>(userData);
    visits.names.push_back(containerName + "/" + rec.objectName);
    if (rec.objectName == visits.stopAt) {
        *visits.stopFlag = true;
        // Counted inside the visitor because the contexts of the levels being walked are still
        // open here; after the walk they are gone.
        visits.liveContextsAtStop = ClientLiveContexts();
    }
}

struct TOrderCase {
    const char* name;
    bool xFirst;
    uint32_t flags;
    std::vector<std::string> visits;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TOrderCase& c, std::ostream* out) {
    *out << c.name;
}

class WalkOrderTest : public TDirectoryTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(WalkOrderTest, VisitsDepthFirstInListingOrder) {
    const TOrderCase& c = GetParam();
    // The same objects in two listing orders: the first tree gives x before B, the second B before
    // x.
    StartAcme(c.xFirst ? std::string(kLdifAcmeAxBy) : kLdifAcmeByX);
    TVisits visits;
    bool stop = false;
    DSWalkTree(ctx, ".A.Acme", c.flags, "", RecordVisit, stop, &visits);
    EXPECT_EQ(visits.names, c.visits);
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
}

// In these cases bit 0x01 makes the walk descend, and 0x02 moves a container's own visit ahead of
// its descent. With x first, 0x01 gives x, y, B and 0x03 gives x, B, y. Without 0x01 nothing below
// A is visited, so 0x02 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkOrderTest,
    ::testing::Values(
        TOrderCase{"AfterDescentXFirst", true, 0x01, {".A.Acme/x", ".B.A.Acme/y", ".A.Acme/B"}},
        TOrderCase{"AfterDescentBFirst", false, 0x01, {".B.A.Acme/y", ".A.Acme/B", ".A.Acme/x"}},
        TOrderCase{"BeforeDescentXFirst", true, 0x03, {".A.Acme/x", ".A.Acme/B", ".B.A.Acme/y"}},
        TOrderCase{"BeforeDescentBFirst", false, 0x03, {".A.Acme/B", ".B.A.Acme/y", ".A.Acme/x"}},
        TOrderCase{"NoDescent", true, 0x00, {".A.Acme/x", ".A.Acme/B"}},
        TOrderCase{"NoDescentVisitFirst", true, 0x02, {".A.Acme/x", ".A.Acme/B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkTest, TheClassFilterChoosesWhoIsVisitedNotWhereTheWalkGoes) {
    StartAcme(kLdifAcmeAxBy);
    // B is not an inetOrgPerson, yet y inside it is visited: the filter skips B's own visit but
    // not its descent. With "*" B is visited too, after y, because 0x01 alone visits a container
    // after its descent.
    for (const char* filter : {"inetOrgPerson", "*"}) {
        TVisits visits;
        bool stop = false;
        DSWalkTree(ctx, "A.Acme", 0x01, filter, RecordVisit, stop, &visits);
        // The walk starts from a name without a leading dot, and the names handed to the visitor
        // for lower levels have none either.
        std::vector<std::string> expected = {"A.Acme/x", "B.A.Acme/y"};
        if (std::string(filter) == "*") {
            expected.push_back("A.Acme/B");
        }
        EXPECT_EQ(visits.names, expected) << filter;
    }
}

TEST_F(WalkTest, AnEmptyContainerOrARaisedStopFlagVisitsNothing) {
    StartAcme(kLdifAcmeAxBy);
    ASSERT_EQ(DSRemoveObject(ctx, ".y.B.A.Acme"), 0);
    const struct {
        const char* container;
        bool stop;
    } cases[] = {{".B.A.Acme", false}, {".A.Acme", true}};
    // The first walk has nothing to visit; the second has objects, but its flag is already up
    // before the walk begins. Both must leave only the caller's context and no buffer.
    for (const auto& c : cases) {
        TVisits visits;
        bool stop = c.stop;
        DSWalkTree(ctx, c.container, 0x03, "", RecordVisit, stop, &visits);
        EXPECT_TRUE(visits.names.empty()) << c.container;
        EXPECT_EQ(ClientLiveContexts(), 1) << c.container;
        EXPECT_EQ(ClientLiveBuffers(), 0) << c.container;
    }
}

TEST_F(WalkTest, AStopFlagRaisedInAVisitorEndsEachLevelAtItsNextCheck) {
    // A holds x, B (y, y2) and z.
    StartAcme(AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=x,ou=A,o=Acme", "x") +
                       OuEntry("ou=B,ou=A,o=Acme", "B") + UserEntry("cn=y,ou=B,ou=A,o=Acme", "y") +
                       UserEntry("cn=y2,ou=B,ou=A,o=Acme", "y2") +
                       UserEntry("cn=z,ou=A,o=Acme", "z")));
    TVisits visits;
    bool stop = false;
    // Points at the same variable that the walk is given, so what the visitor writes is what each
    // level checks.
    visits.stopFlag = &stop;
    visits.stopAt = "y";
    DSWalkTree(ctx, ".A.Acme", 0x01, "", RecordVisit, stop, &visits);
    // B's level stops after y; A's level still visits B after its descent, then stops.
    EXPECT_EQ(visits.names, (std::vector<std::string>{".A.Acme/x", ".B.A.Acme/y", ".A.Acme/B"}));
    EXPECT_EQ(visits.liveContextsAtStop, 3);  // the caller's and one for each level
}

TEST_F(WalkTest, AFailedReadEndsOnlyTheLevelThatMetIt) {
    StartAcme(
        AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=x,ou=A,o=Acme", "x") +
                 OuEntry("ou=B,ou=A,o=Acme", "B") + UserEntry("cn=y,ou=B,ou=A,o=Acme", "y") +
                 UserEntry("cn=y2,ou=B,ou=A,o=Acme", "y2") + UserEntry("cn=z,ou=A,o=Acme", "z")),
        R"({"nextObject": {"y2.B.A.Acme": -302}})");
    TVisits visits;
    bool stop = false;
    // y2 cannot be read, so B's level ends after y. A's level goes on to visit B and z, and the
    // walk still returns -302 although it reached its own end.
    EXPECT_EQ(DSWalkTree(ctx, ".A.Acme", 0x01, "", RecordVisit, stop, &visits), -302);
    EXPECT_EQ(visits.names,
              (std::vector<std::string>{".A.Acme/x", ".B.A.Acme/y", ".A.Acme/B", ".A.Acme/z"}));

    // The reporting walk names the level that ended, at its place in the walk.
    visits.names.clear();
    // Writes into the same list as the visitor, so the position of the failure among the visits
    // can be checked, not just its code.
    auto failed = [](const std::string& containerName, TNWCode code, void* userData) {
        static_cast<TVisits*>(userData)->names.push_back(containerName + "/! " +
                                                         std::to_string(code));
    };
    EXPECT_EQ(DSWalkTreeReporting(ctx, ".A.Acme", 0x01, "", RecordVisit, failed, stop, &visits),
              -302);
    // The failure of B's level comes after y and before the visit of B itself, which follows the
    // descent.
    EXPECT_EQ(visits.names,
              (std::vector<std::string>{".A.Acme/x", ".B.A.Acme/y", ".B.A.Acme/! -302", ".A.Acme/B",
                                        ".A.Acme/z"}));
    // Here the failing level is the one the walk starts at, with no level above it; the code must
    // still reach the caller.
    visits.names.clear();
    EXPECT_EQ(DSWalkTreeReporting(ctx, ".B.A.Acme", 0x01, "", RecordVisit, failed, stop, &visits),
              -302);
}

struct TRemoval {
    int removed = 0;
    std::vector<std::string> failures;
};

// Removes the visited object and keeps count. A failure is noted as "name.container: code" and the
// walk goes on, since the visitor raises no stop flag.
void RemoveVisited(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& removal = *static_cast<TRemoval*>(userData);
    // The iterator's own context points at the container being listed, so the bare object name is
    // enough; the caller's context would resolve it elsewhere.
    TNWCode code = DSRemoveObject(rec.context, rec.objectName);
    if (code == 0) {
        ++removal.removed;
    } else {
        removal.failures.push_back(rec.objectName + "." + containerName + ": " +
                                   std::to_string(code));
    }
}

TEST_F(WalkTest, ARemovingVisitorDeletesTheKeySubtree) {
    StartAcme(kLdifAcmeAxBy);
    TRemoval removal;
    bool stop = false;
    // Flag 0x01 without 0x02 matters here: a container's visit, and so its removal, comes after
    // everything inside it has been visited.
    DSWalkTree(ctx, ".A.Acme", 0x01, "", RemoveVisited, stop, &removal);
    // x, y and B. The starting container A is not visited, so it remains and can be listed as
    // empty below.
    EXPECT_EQ(removal.removed, 3);
    EXPECT_TRUE(removal.failures.empty());
    EXPECT_TRUE(ListNames(ctx, ".A.Acme").empty());
}

TEST_F(WalkTest, AnEmptyMiddleBatchIsNeitherVisitedNorRemovedTwice) {
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    for (int index = 0; index < 400; ++index) {
        std::string name = "c" + std::to_string(index);
        // Containers rather than users, so the walk opens and closes a nested level for each of
        // the 400 while the outer listing is still between batches.
        entries += OuEntry("ou=" + name + ",ou=Big,o=Acme", name);
    }
    StartAcme(AcmeLdif(entries), R"({"emptyBatch": {"Big.Acme": 2}})");
    TRemoval removal;
    bool stop = false;
    DSWalkTree(ctx, ".Big.Acme", 0x01, "", RemoveVisited, stop, &removal);
    // Exactly 400 shows that no object after the empty batch was missed. A second visit to one
    // already removed would fail and appear in the failures.
    EXPECT_EQ(removal.removed, 400);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(removal.failures.empty()) << removal.failures.front();
}

TEST_F(WalkTest, ARemovingVisitorDeletesTenThousandObjects) {
    // Big holds 100 containers of 99 users each: 10,000 objects below it.
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    // Each unit adds one container and 99 users, so 100 units make 100 + 9,900 = 10,000 objects.
    for (int unit = 0; unit < 100; ++unit) {
        std::string ou = "ou=c" + std::to_string(unit) + ",ou=Big,o=Acme";
        entries += OuEntry(ou, "c" + std::to_string(unit));
        for (int user = 0; user < 99; ++user) {
            std::string cn = "u" + std::to_string(user);
            entries += UserEntry("cn=" + cn + "," + ou, cn);
        }
    }
    StartAcme(AcmeLdif(entries));

    auto start = std::chrono::steady_clock::now();
    TRemoval removal;
    bool stop = false;
    DSWalkTree(ctx, ".Big.Acme", 0x01, "", RemoveVisited, stop, &removal);
    // The walk never visits its starting container, so Big is removed separately, once it is
    // empty; that is why it is missing from the count of 10,000.
    EXPECT_EQ(DSRemoveObject(ctx, ".Big.Acme"), 0);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    // The time is only recorded in the test's results; no limit is checked, so a slow machine does
    // not fail the test.
    RecordProperty("seconds", std::to_string(seconds.count()));

    EXPECT_EQ(removal.removed, 10000);
    EXPECT_TRUE(removal.failures.empty()) << removal.failures.front();
    EXPECT_EQ(ListNames(ctx, ".Acme"), std::vector<std::string>{"Admin"});
    // Asks for Big by name as well: the open must find no such entry, and the failed open is
    // closed like any other.
    TNDSObj rec;
    EXPECT_EQ(NDSObjOpen(ctx, ".Big.Acme", rec), kErrNoSuchEntry);
    NDSObjClose(rec);
}

// The deepest tree the client takes: 63 containers and a leaf, a full name of 255 bytes
// ("L=x.O=a. ... .O=a"). Its walk must neither overflow the stack nor refuse a level.
TEST_F(WalkTest, TheDeepestAcceptedTreeIsWalkedAndDeleted) {
    std::string ldif = DeepestLdif();
    station.WriteAcme(ldif, "{}", "a");
    ASSERT_EQ(InitNetWare(), 0);
    ASSERT_EQ(ClientCreateContext(&ctx), 0);
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    ASSERT_EQ(DSChangeCurrentTree(ctx, "ACME"), 0);

    TRemoval removal;
    bool stop = false;
    EXPECT_EQ(DSWalkTree(ctx, ".a", 0x01, "", RemoveVisited, stop, &removal), 0);
    // Of the 63 containers, the top one is where the walk starts and is not visited, which leaves
    // 62 and the leaf.
    EXPECT_EQ(removal.removed, 63);  // the leaf and 62 containers below the top
    EXPECT_TRUE(removal.failures.empty()) << removal.failures.front();
    // Succeeds only if the walk really emptied the top container; the root then has nothing left
    // to list.
    EXPECT_EQ(DSRemoveObject(ctx, ".a"), 0);
    EXPECT_TRUE(ListNames(ctx, "[Root]").empty());
}

}  // namespace
