// The demo workstation under data/demo starts and holds what it promises.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "TClientTest.h"

namespace {

// Starts the client on a copy of the shipped demo workstation and checks the features the demo is
// meant to show. DemoFile reads a file byte for byte, and the test writes the copies into its own
// folder before the start. From there it goes from the connections to the first tree's user,
// default context and containers, then switches the same context to the second tree.
std::string DemoFile(const std::string& name) {
    std::ifstream in(std::string(DEMO_FOLDER) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DemoWorkstationTest : public TClientTest {};

TEST_F(DemoWorkstationTest, StartsWithTwoTreesADeepOrganisationAndABigContainer) {
    // A copy, so that the test's removals leave the demo as it is.
    for (const char* name : {"acme.ldif", "borealis.ldif"}) {
        workstation.AddFile(name, DemoFile(name));
    }
    workstation.WriteWorkstation(DemoFile("workstation.json"));
    ASSERT_EQ(ClientStart(0, 0), 0);

    std::vector<std::string> trees;
    uint32_t position = 0;
    TConnRef ref = 0;
    while (ClientScanConnections(&position, &ref) == 0) {
        char text[kConnTextSize];
        ASSERT_EQ(ClientConnectionText(ref, kConnTextTreeName, kConnTextSize, text), 0);
        trees.push_back(text);
    }
    // One entry per connection, in file order, so ACME_TREE appears twice although there are two
    // trees.
    EXPECT_EQ(trees, (std::vector<std::string>{"ACME_TREE", "BOREALIS_TREE", "ACME_TREE"}));

    ASSERT_EQ(ClientCreateContext(&context), 0);
    // With this flag names come back without types, "Admin.Acme" and not "CN=Admin.O=Acme". It
    // stays set when the context changes trees below.
    uint32_t flags = kFlagTypeless;
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);
    char text[kUserNameSize];
    ASSERT_EQ(ClientCurrentUser(context, text), 0);
    EXPECT_STREQ(text, "Admin.Acme");
    ASSERT_EQ(ClientDefaultNameContext(context, kContextTextSize, text), 0);
    EXPECT_STREQ(text, "Sales.Acme");

    auto site = ListBatches(".Boston.East.Sales.Acme");  // four levels down
    ASSERT_EQ(site.size(), 1u);
    std::vector<std::string> classes;
    for (const auto& object : site[0]) {
        classes.push_back(object.info.baseClass);
    }
    // Looks for one object of each class instead of comparing the whole list, so the demo can gain
    // objects without breaking the test.
    EXPECT_NE(std::find(classes.begin(), classes.end(), "inetOrgPerson"), classes.end());
    EXPECT_NE(std::find(classes.begin(), classes.end(), "printer"), classes.end());
    EXPECT_NE(std::find(classes.begin(), classes.end(), "groupOfNames"), classes.end());
    // More than one batch shows that the container is too big for a single answer of the listing.
    EXPECT_GT(ListBatches(".Engineering.Acme").size(), 1u);

    ASSERT_EQ(ClientSetContextValue(context, kContextTreeName, "BOREALIS_TREE"), 0);
    // The user belongs to the tree: the same context gives another one after the switch.
    ASSERT_EQ(ClientCurrentUser(context, text), 0);
    EXPECT_STREQ(text, "Admin.Borealis");
    EXPECT_EQ(ListNames("[Root]"), std::vector<std::string>{"Borealis"});
    FreeContext();
}

}  // namespace
