// Start-up of the window: the client, the tree list, the first tree change, and closing.

#include <QComboBox>
#include <QPushButton>

#include "D_NW.h"
#include "TMainFormTest.h"
#include "TStatusBar.h"
#include "internal/ClientState.h"

namespace {

// One start of the window that ends with no tree chosen. The message decides which checks run: a
// filled one demands exactly one error box and no client context, an empty one demands that no box
// appears.
struct TStartCase {
    const char* title;
    const char* workstation;  // tree.ldif holds the A/x/B/y tree
    const char* message;      // the start of the one box shown, or "" for none
    const char* details;      // the start of the box's details after the folder, or ""
    // The entries ComboBoxTrees lists afterwards, in its order. A filled list still means that
    // none of them is current.
    std::vector<std::string> trees;
};

// The first four starts end in an error box, the last two pass silently. In the last one the
// primary connection has an empty tree name, so ACME is listed from the other connection but not
// chosen.
const TStartCase kStartCases[] = {
    {"client fails to start",
     R"({"faults": {"startClient": 65535}, "connections": [{"tree": "ACME", "primary": true}],
         "trees": {"ACME": {"ldif": "tree.ldif"}}})",
     "Could not initialize NetWare Client. InitNetWare returned error 0xFFFF",
     "",
     {}},
    {"broken workstation file",
     R"({"connections": [{"tree": "ACME", "primary": true}], "trees": {"ACME": 5}})",
     "Could not initialize NetWare Client. InitNetWare returned error 0xFFFF",
     "/workstation.json: ",
     {}},
    {"missing LDIF file",
     R"({"connections": [{"tree": "ACME", "primary": true}], "trees": {"ACME": {"ldif": "no.ldif"}}})",
     "Could not initialize NetWare Client. InitNetWare returned error 0xFFFF",
     "/no.ldif: line 0: cannot be opened: No such file or directory",
     {}},
    {"no connection at all",
     R"({"connections": [], "trees": {}})",
     "Could not find server/tree connection. InitNetWare returned error ",
     "",
     {}},
    {"every connection has an empty tree name",
     R"({"connections": [{"tree": "", "primary": true}, {"tree": ""}], "trees": {}})",
     "",
     "",
     {}},
    {"primary tree is not in the list",
     R"({"connections": [{"tree": "", "primary": true}, {"tree": "ACME"}],
         "trees": {"ACME": {"ldif": "tree.ldif"}}})",
     "",
     "",
     {"ACME"}},
};

}  // namespace

// Whatever keeps the window from choosing a tree, the browsing page keeps its design texts,
// nothing is listed, and nothing can be deleted.
TEST_F(TMainFormTest, WithoutAChosenTreeTheBrowsingPageKeepsItsDesignTexts) {
    for (const TStartCase& start : kStartCases) {
        SCOPED_TRACE(start.title);
        // Written for each case, used or not. The name no.ldif is never added, which is what makes
        // the missing file case fail.
        station.AddFile("tree.ldif", kLdifAcmeAxBy);
        station.WriteWorkstation(start.workstation);
        // SetUp runs once for the whole table, so the handle and the recorded messages are reset
        // here. Otherwise the box of one case would be counted in the next.
        NWConnHandle = kNoConnection;
        desktop.messages.clear();
        Open();

        if (*start.message == '\0') {
            EXPECT_TRUE(desktop.messages.empty());
        } else {
            EXPECT_EQ(form->NWContext, 0u);  // a client that did not start gets no context
            EXPECT_EQ(ClientLiveContexts(), 0);
            ASSERT_EQ(desktop.messages.size(), 1u);
            EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Error);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. It lets the table leave out the end of a message, such as the error number
            // after "InitNetWare returned error ".
            EXPECT_EQ(desktop.messages[0].text.rfind(start.message, 0), 0u)
                << desktop.messages[0].text;
            const std::string& details = desktop.messages[0].details;
            std::string wanted = start.details;
            EXPECT_TRUE(wanted.empty() ? details.empty()
                                       : details.starts_with(station.Folder() + wanted))
                << details;
        }
        std::vector<std::string> trees;
        for (int index = 0; index < form->ComboBoxTrees->count(); ++index) {
            trees.push_back(form->ComboBoxTrees->itemText(index).toStdString());
        }
        EXPECT_EQ(trees, start.trees);
        EXPECT_EQ(form->ComboBoxTrees->currentIndex(), -1);
        // The design text of these boxes is their own control name, so finding it shows that
        // nothing was written to them.
        EXPECT_EQ(Text("EditCurrentContainer"), "EditCurrentContainer");
        EXPECT_EQ(Text("EditMyName"), "EditMyName");
        EXPECT_EQ(form->ListBoxContainers->ItemCount(), 0);
        EXPECT_EQ(form->ListBoxObjects->ItemCount(), 0);
        EXPECT_FALSE(form->BitBtnDelete->isEnabled());
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
        EXPECT_EQ(form->StatusBar1->SimpleText(), HomePageAddress);
        // The window goes before the next case opens its own. The count after it also covers the
        // silent cases, which have no context check while the window is open.
        form.reset();
        EXPECT_EQ(ClientLiveContexts(), 0);
    }
}

TEST_F(TMainFormTest, StartsOnThePrimaryTreeAtRoot) {
    station.AddFile("tree.ldif", kLdifAcmeAxBy);
    station.AddFile("other.ldif", kLdifAcmeAxBy);  // trees may not share a journal
    // The primary connection stands second, so taking simply the first one would choose OTHER.
    // "acme" differs from "ACME" only in case and counts as the same tree.
    station.WriteWorkstation(
        R"({"connections": [{"tree": "OTHER"}, {"tree": "ACME", "user": "Admin.Acme", "primary": true},
                            {"tree": "acme"}],
            "trees": {"ACME": {"ldif": "tree.ldif", "defaultContext": "Acme"},
                      "OTHER": {"ldif": "other.ldif"}}})");
    Open();

    EXPECT_TRUE(desktop.messages.empty());
    ASSERT_EQ(form->ComboBoxTrees->count(), 2);  // the same tree twice gives one entry
    EXPECT_EQ(form->ComboBoxTrees->currentText().toStdString(), "ACME");
    // The tree's default name context is not where browsing starts.
    EXPECT_EQ(Text("EditCurrentContainer"), "[Root]");
    EXPECT_EQ(Text("EditMyName"), "Admin.Acme");
    // The whole list is compared, so this also shows that "[Root]" has no "[ .. ]" line to go up
    // by.
    EXPECT_EQ(Lines(form->ListBoxContainers), std::vector<std::string>{"Acme"});
    EXPECT_EQ(Lines(form->ListBoxObjects), std::vector<std::string>{"organization: Acme"});
    EXPECT_FALSE(form->BitBtnDelete->isEnabled());
    // The question already names the current place although the button is disabled.
    EXPECT_EQ(Text("LabelQuestion"), "Delete \"[Root]\" and all subordinate objects?");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
}

TEST_F(TMainFormTest, ClosingTheWindowFreesTheMainContext) {
    station.WriteAcme();
    Open();
    EXPECT_EQ(ClientLiveContexts(), 1);
    // Closing leaves the form object alive until TearDown, so the zero counts show that closing
    // itself frees the context, not the destructor.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ClientLiveContexts(), 0);
    EXPECT_EQ(ClientLiveBuffers(), 0);
}
