// Contexts (tree, name context, flags) and the forms of directory names.

#include "NETWIN32.h"
#include "TDirectoryTest.h"
#include "internal/ClientState.h"

namespace {

using ContextTest = TDirectoryTest;

// A relative entry is put in front of the current name, and the result starts with a dot when the
// current name does: "Acme" gives "Sales.Acme", ".Acme" gives ".Sales.Acme". From the root,
// written "[Root]" or "", the result takes a dot. An entry with its own leading dot is a full name
// and replaces the current one, while "." and "" give the current name back. Both parent forms
// drop one component and the leading dots, and stay at "[Root]" once there.
TEST(NameTest, ResolveNameGivesTheFullNameOfAListEntry) {
    struct {
        const char* current;
        const char* entry;
        const char* resolved;
    } cases[] = {
        {".Acme", "Sales", ".Sales.Acme"},
        {"Acme", "Sales", "Sales.Acme"},
        {"[Root]", "Acme", ".Acme"},
        {"", "Acme", ".Acme"},
        {".Acme", ".Other", ".Other"},
        {".Acme", ".", ".Acme"},
        {".Acme", "", ".Acme"},
        {".Sales.Acme", "[ .. ]", "Acme"},
        {"..Sales.Acme", "..", "Acme"},
        {".Acme", "..", "[Root]"},
        {"[Root]", "[ .. ]", "[Root]"},
        // An escaped dot belongs to the value: the parent is above the whole component.
        {".a\\.b.Acme", "[ .. ]", "Acme"},
        {".Sales.a\\.b", "..", "a\\.b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DSResolveName(c.current, c.entry), c.resolved)
            << "'" << c.current << "' + '" << c.entry << "'";
    }
}

// Adding gives a dot to a name that has none, but leaves "" and the two special names alone.
// Stripping takes one dot off, not all of them, so "..Acme" becomes ".Acme".
TEST(NameTest, LeadingDotsAndSpecialNames) {
    struct {
        const char* name;
        const char* withDot;
        const char* withoutDot;
        bool special;
    } cases[] = {
        {"Acme", ".Acme", "Acme", false},       {".Acme", ".Acme", "Acme", false},
        {"..Acme", "..Acme", ".Acme", false},   {"", "", "", false},
        {"[Root]", "[Root]", "[Root]", true},   {"[Public]", "[Public]", "[Public]", true},
        {"[root]", ".[root]", "[root]", false},  // compared exactly
    };
    for (const auto& c : cases) {
        const std::string kept = c.name;  // the copying form, and the one taking a temporary
        EXPECT_EQ(DSAddLeadingDot(kept), c.withDot) << c.name;
        EXPECT_EQ(DSAddLeadingDot(std::string(c.name)), c.withDot) << c.name;
        EXPECT_EQ(DSStripLeadingDot(c.name), c.withoutDot) << c.name;
        EXPECT_EQ(DSIsRootOrPublic(c.name), c.special) << c.name;
    }
}

TEST_F(ContextTest, ChangeCurrentTreeGoesToTheDefaultNameContext) {
    StartAcme(kLdifAcmeAxBy);
    std::string tree, nameContext;
    DSGetTreeName(ctx, tree);
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(tree, "ACME");
    EXPECT_EQ(nameContext, "Acme");

    // The leading dot marks a full name and is not part of what is read back.
    EXPECT_EQ(DSChangeContext(ctx, ".A.Acme"), 0);
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(nameContext, "A.Acme");
    // Moving to the root first makes the next step tell: a tree change that did nothing would
    // leave "[Root]" instead of the default "Acme".
    EXPECT_EQ(DSSetRootContext(ctx), 0);
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(nameContext, "[Root]");

    // The tree in other letter case is the current one: the name context still moves.
    EXPECT_EQ(DSChangeCurrentTree(ctx, "acme"), 0);
    // The tree keeps the spelling "ACME" although it was asked for as "acme".
    DSGetTreeName(ctx, tree);
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(tree, "ACME");
    EXPECT_EQ(nameContext, "Acme");
}

TEST_F(ContextTest, AnUnknownTreeLeavesTheNameContextAsItWas) {
    StartAcme(kLdifAcmeAxBy);
    // A context other than the default "Acme" is needed here, or a failed change that still reset
    // the context would go unnoticed.
    ASSERT_EQ(DSChangeContext(ctx, "A.Acme"), 0);
    EXPECT_NE(DSChangeCurrentTree(ctx, "NOWHERE"), 0);
    std::string nameContext;
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(nameContext, "A.Acme");
}

// One workstation setup and the name context expected from it; `faults` is the JSON of the errors
// the store is to answer with, "{}" for none.
struct TDefaultCase {
    const char* name;
    const char* defaultContext;
    const char* faults;
    const char* nameContext;
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// the struct's raw bytes.
void PrintTo(const TDefaultCase& c, std::ostream* out) {
    *out << c.name;
}

class DefaultContextTest : public TDirectoryTest,
                           public ::testing::WithParamInterface<TDefaultCase> {};

// The client is started by hand because the default context and the faults differ by case and must
// be in the workstation file before InitNetWare.
TEST_P(DefaultContextTest, IsSetWithoutItsLeadingDotOrFallsBackToRoot) {
    const TDefaultCase& c = GetParam();
    station.WriteAcme(AcmeLdif(OuEntry("ou=Sales,o=Acme", "Sales")), c.faults, c.defaultContext);
    ASSERT_EQ(InitNetWare(), 0);
    ASSERT_EQ(ClientCreateContext(&ctx), 0);
    // The expected names carry no types, so the flag is set before any name is read.
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    // The tree change succeeds even in the case whose default context fails with -302; that
    // failure shows only as "[Root]".
    ASSERT_EQ(DSChangeCurrentTree(ctx, "ACME"), 0);
    std::string nameContext;
    DSGetNameContext(ctx, nameContext);
    EXPECT_EQ(nameContext, c.nameContext);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultContextTest,
                         ::testing::Values(TDefaultCase{"Plain", "Sales.Acme", "{}", "Sales.Acme"},
                                           TDefaultCase{"LeadingDot", ".Sales.Acme", "{}",
                                                        "Sales.Acme"},
                                           TDefaultCase{"Empty", "", "{}", "[Root]"},
                                           TDefaultCase{"Failing", "Sales.Acme",
                                                        R"({"defaultContext": -302})", "[Root]"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The prefix goes wherever it first stands, not just at the front: "OU=Inner.CN=Box.O=Acme" reads
// "OU=Inner.Box.O=Acme". Typeless is switched off, since otherwise there would be no types to look
// at.
TEST_F(ContextTest, ContextStringsLoseTheirFirstCnPrefix) {
    StartAcme(AcmeLdif("dn: cn=Box,o=Acme\nobjectClass: container\ncn: Box\n\n" +
                       OuEntry("ou=Inner,cn=Box,o=Acme", "Inner")));
    DSModifyContextFlags(ctx, "-", kFlagTypeless);
    const struct {
        const char* set;
        const char* read;
    } cases[] = {{"CN=Box.O=Acme", "Box.O=Acme"},
                 {"OU=Inner.CN=Box.O=Acme", "OU=Inner.Box.O=Acme"}};
    for (const auto& c : cases) {
        ASSERT_EQ(DSChangeContext(ctx, c.set), 0);
        std::string nameContext;
        DSGetNameContext(ctx, nameContext);
        EXPECT_EQ(nameContext, c.read);
    }

    // Filled beforehand so that a call that leaves the string untouched is told from one that
    // empties it.
    std::string text = "left over";
    DSGetContextString(ctx, 99, text);  // no such key
    EXPECT_EQ(text, "");
}

// "+" ors the bits in (0x01 with 0x14 gives 0x15), "-" clears them (0x15 without 0x04 gives 0x11),
// and the unknown operator "*" leaves the word as it is.
TEST_F(ContextTest, ModifyContextFlagsSetsOrClearsBits) {
    StartAcme(kLdifAcmeAxBy);
    struct {
        uint32_t word;
        const char* op;
        uint32_t bits;
        uint32_t result;
    } cases[] = {
        {0x01, "+", 0x14, 0x15},
        {0x15, "-", 0x04, 0x11},
        {0x15, "*", 0x04, 0x15},
    };
    for (const auto& c : cases) {
        // The whole word is written anew for each case, so no case depends on the one before.
        ASSERT_EQ(ClientSetContextValue(ctx, kContextFlags, &c.word), 0);
        DSModifyContextFlags(ctx, c.op, c.bits);
        uint32_t word = 0;
        ASSERT_EQ(ClientReadContextValue(ctx, kContextFlags, &word), 0);
        EXPECT_EQ(word, c.result) << c.op;
    }
}

TEST_F(ContextTest, WhoAmIGivesTheUserOrNothing) {
    StartAcme(kLdifAcmeAxBy);
    std::string user;
    DSWhoAmI(ctx, user);
    EXPECT_EQ(user, "Admin.Acme");
    DSModifyContextFlags(ctx, "-", kFlagTypeless);
    DSWhoAmI(ctx, user);
    EXPECT_EQ(user, "CN=Admin.O=Acme");  // only context strings lose their "CN="
    // Context handle 0 has no user to give, and the name left from the call before must be
    // emptied.
    DSWhoAmI(0, user);
    EXPECT_EQ(user, "");
}

TEST_F(ContextTest, WhoAmIFailingGivesNothing) {
    StartAcme(kLdifAcmeAxBy, R"({"currentUser": -302})");
    std::string user = "left over";
    DSWhoAmI(ctx, user);
    EXPECT_EQ(user, "");
}

// The fault is keyed by the typeless full name, so it hits y alone. A and B are refused for what
// they hold, y with the injected code, and x is then removed by a name relative to the context.
TEST_F(ContextTest, RemoveObjectTakesFullOrRelativeNamesAndReturnsTheCode) {
    StartAcme(kLdifAcmeAxBy, R"({"remove": {"y.B.A.Acme": -302}})");
    EXPECT_EQ(DSRemoveObject(ctx, ".A.Acme"), kErrContainerNotEmpty);
    EXPECT_EQ(DSRemoveObject(ctx, ".B.A.Acme"), kErrContainerNotEmpty);
    EXPECT_EQ(DSRemoveObject(ctx, ".y.B.A.Acme"), -302);
    ASSERT_EQ(DSChangeContext(ctx, "A.Acme"), 0);
    EXPECT_EQ(DSRemoveObject(ctx, "x"), 0);
    // B is still listed, so its refused removal changed nothing, and x is gone; removing x again
    // therefore finds no entry.
    EXPECT_EQ(ListNames(ctx, ".A.Acme"), std::vector<std::string>{"B"});
    EXPECT_EQ(DSRemoveObject(ctx, "x"), kErrNoSuchEntry);
}

}  // namespace
