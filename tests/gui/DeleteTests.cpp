// Deleting the selected container on the third page, and the status-bar link.

#include <sys/stat.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "D_NW.h"
#include "TMainFormTest.h"
#include "TStatusBar.h"
#include "internal/ClientState.h"
#include "undo/DSUndo.h"

namespace {

using TLines = std::vector<std::string>;

// Spells a failure the way the logs do: Error("inetOrgPerson: y", kErrNoAccess) gives "Error
// deleting inetOrgPerson: y (...)", with NWErrorText's words between the brackets. Asking
// NWErrorText keeps the expectations right if the wording of a code changes.
std::string Error(const std::string& what, TNWCode code) {
    return "Error deleting " + what + " (" + NWErrorText(code) + ")";
}

}  // namespace

// Adds a common starting point and a way to read the directory back. A test that needs another
// tree writes its own with station.WriteAcme and then takes the same steps by hand: open the
// window, browse, click an entry, click Delete.
class DeleteTest : public TMainFormTest {
protected:
    // Opens the window on the A/x/B/y tree with `treeFaults` and selects A.
    void OpenAtA(const std::string& treeFaults = "{}") {
        // The tree has to be in place before the window opens. treeFaults is JSON that maps an
        // operation to object names and error codes: {"remove": {"y.B.A.Acme": -302}} makes that
        // one removal fail with -302.
        station.WriteAcme(kLdifAcmeAxBy, treeFaults);
        Open();
        Browse({"Acme"});
        ClickEntry("A");
        // A failing ASSERT leaves this helper but not the test that called it, so the test still
        // runs on after the message.
        ASSERT_EQ(form->SelectedContainer, ".A.Acme");
    }

    // The names below .Acme, listed afresh.
    TLines AcmeNow() {
        // Asks the directory through the form's context and not the form's list boxes, which a
        // deletion leaves as they were. The objects list names containers too, so A appears in it
        // and the containers list can be dropped.
        TStringList containers;
        TStringList objects;
        DSListObjects(form->NWContext, ".Acme", &containers, &objects, "", false);
        TLines names;
        for (int index = 0; index < objects.Count(); ++index) {
            names.push_back(objects.Get(index));
        }
        return names;
    }
};

TEST_F(DeleteTest, DeletesLeavesThenContainersThenTheSelectedOne) {
    OpenAtA();
    // desktop.answers is empty here and the deletion goes ahead, so a box without a queued answer
    // counts as confirmed.
    ClickDelete();

    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Warning);
    EXPECT_EQ(desktop.messages[0].buttons, TMsgButtons::OkAbort);
    EXPECT_EQ(desktop.messages[0].text,
              "Are you sure that you want to delete the whole container \".A.Acme\" ?");
    // Leaves go first through the whole subtree, x in A and then y in B, and containers after
    // them, because a container that still holds something is refused with kErrContainerNotEmpty.
    EXPECT_EQ(Lines(form->ListBoxLeaf),
              (TLines{"Deleted inetOrgPerson: x.A.Acme", "Deleted inetOrgPerson: y.B.A.Acme"}));
    // The selected container's own removal succeeds silently.
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{"Deleted organizationalUnit: B.A.Acme"});
    // A is gone although neither log names it, so the directory has to be asked. Admin stays
    // because it lies beside A, not below it.
    EXPECT_EQ(AcmeNow(), TLines{"Admin"});
    EXPECT_EQ(form->StatusBar1->SimpleText(), HomePageAddress);
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
    // The one context left is the form's own. The deletion opens another for its walk, and a
    // context or buffer it failed to give back would raise these counts.
    EXPECT_EQ(ClientLiveContexts(), 1);
    EXPECT_EQ(ClientLiveBuffers(), 0);
    // The browsing page is not refreshed.
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "A"}));
}

TEST_F(DeleteTest, LogLinesArriveInOrderAndTheBarNamesEachObject) {
    // The users are written as zed, amy, Max and expected as amy, Max, zed: alphabetical order
    // without regard to case. Plain byte order would put Max first.
    station.WriteAcme(
        AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=zed,ou=A,o=Acme", "zed") +
                 UserEntry("cn=amy,ou=A,o=Acme", "amy") + UserEntry("cn=Max,ou=A,o=Acme", "Max")));
    Open();
    Browse({"Acme"});
    ClickEntry("A");
    TLines barTexts;
    // The hook runs each time the deletion lets messages be processed, which is the chance to see
    // the bar in the middle of a walk. A text is kept when it differs from the last one, since
    // several passes can meet the same text.
    desktop.onProcessMessages = [&] {
        std::string text = form->StatusBar1->SimpleText();
        if (barTexts.empty() || barTexts.back() != text) {
            barTexts.push_back(text);
        }
    };
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf),
              (TLines{"Deleted inetOrgPerson: amy.A.Acme", "Deleted inetOrgPerson: Max.A.Acme",
                      "Deleted inetOrgPerson: zed.A.Acme"}));
    // Searched for and not compared as a whole list, because the bar shows other texts as well.
    // The bar uses the short name, zed, where the log has zed.A.Acme.
    EXPECT_NE(std::find(barTexts.begin(), barTexts.end(), "Deleting: inetOrgPerson: zed ..."),
              barTexts.end());
    EXPECT_NE(std::find(barTexts.begin(), barTexts.end(), "Deleting: inetOrgPerson: Max ..."),
              barTexts.end());
}

// The narrow container log shows its long lines whole and scrolls sideways.
TEST_F(DeleteTest, LongLogLinesAreShownWhole) {
    OpenAtA();
    ClickDelete();
    QApplication::processEvents();
    const std::string line = "Deleted organizationalUnit: B.A.Acme";
    ASSERT_EQ(Lines(form->ListBoxCont), TLines{line});
    TListBox* log = form->ListBoxCont;
    log->setFixedWidth(120);
    // The new width reaches the list's layout and scroll range through events, so these must be
    // handled before anything is measured.
    QApplication::processEvents();
    // The row must be at least as wide as its text even though the list is now 120 pixels wide;
    // the part that does not fit is reached with the scroll bar, whose maximum is therefore above
    // 0.
    EXPECT_GE(log->visualRect(log->model()->index(0, 0)).width(),
              log->fontMetrics().horizontalAdvance(QString::fromStdString(line)));
    EXPECT_EQ(log->textElideMode(), Qt::ElideNone);
    EXPECT_GT(log->horizontalScrollBar()->maximum(), 0);
}

TEST_F(DeleteTest, AbortChangesNothing) {
    OpenAtA();
    // A confirmed deletion clears the logs. A line put here beforehand shows that Abort turns back
    // before that happens.
    form->ListBoxLeaf->Items().Append("earlier line");
    // The answer must be queued before the click, because the box takes it while ClickDelete is
    // still running.
    desktop.answers.push_back(TMsgAnswer::Abort);
    ClickDelete();

    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(Lines(form->ListBoxLeaf), TLines{"earlier line"});
    EXPECT_EQ(AcmeNow(), (TLines{"Admin", "A"}));
}

TEST_F(DeleteTest, ARefusedRemovalGivesErrorLinesUpTheChain) {
    // One fault spreads upwards: y stays, so B is not empty and cannot go, so A is not empty and
    // cannot go either. x lies outside that chain and is deleted.
    OpenAtA(R"({"remove": {"y.B.A.Acme": -302}})");
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf),
              (TLines{"Deleted inetOrgPerson: x.A.Acme", Error("inetOrgPerson: y", kErrNoAccess)}));
    // A's line stands above B's although A is tried last, so the selected container's error goes
    // to the top of the log and is not appended. It is also named in full, with its leading dot,
    // where B gets its class and short name.
    EXPECT_EQ(Lines(form->ListBoxCont),
              (TLines{Error(".A.Acme", kErrContainerNotEmpty),
                      Error("organizationalUnit: B", kErrContainerNotEmpty)}));
    EXPECT_EQ(AcmeNow(), (TLines{"Admin", "A"}));
    EXPECT_EQ(form->StatusBar1->SimpleText(), HomePageAddress);
}

// The walks stop at an object the directory cannot hand out; the container log says where,
// in treefell-cli's words, rather than leave the objects after it unexplained.
TEST_F(DeleteTest, AnObjectThatCannotBeReadIsLoggedWhereTheWalksStopped) {
    // The fault hits the reading of y, not its removal. x comes before it and is deleted; z comes
    // after it and is not reached, so A still holds objects and its own removal is refused.
    station.WriteAcme(
        AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=x,ou=A,o=Acme", "x") +
                 UserEntry("cn=y,ou=A,o=Acme", "y") + UserEntry("cn=z,ou=A,o=Acme", "z")),
        R"({"nextObject": {"y.A.Acme": -301}})");
    Open();
    Browse({"Acme"});
    ClickEntry("A");
    ClickDelete();

    const std::string unread =
        "Error reading an object of .A.Acme (" + NWErrorText(kErrNoSuchEntry) + ")";
    EXPECT_EQ(Lines(form->ListBoxLeaf), TLines{"Deleted inetOrgPerson: x.A.Acme"});
    // Once for each walk: both stopped there.
    EXPECT_EQ(Lines(form->ListBoxCont),
              (TLines{Error(".A.Acme", kErrContainerNotEmpty), unread, unread}));
    EXPECT_EQ(AcmeNow(), (TLines{"Admin", "A"}));
}

TEST_F(DeleteTest, DeletingAgainAsksClearsTheLogsAndReportsTheMissingContainer) {
    OpenAtA();
    ClickDelete();
    // The selection is still .A.Acme after the first run, so the second click asks again and works
    // on a name that no longer exists. The leaf log ends empty and the container log has a single
    // line, which shows that the first run's lines were cleared.
    ClickDelete();

    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(Lines(form->ListBoxLeaf), TLines{});
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{Error(".A.Acme", kErrNoSuchEntry)});
}

TEST_F(DeleteTest, AParentOfferedWithoutItsDotIsDeletedUnderItsFullName) {
    station.WriteAcme(AcmeLdif(OuEntry("ou=Sales,o=Acme", "Sales") +
                               UserEntry("cn=jsmith,ou=Sales,o=Acme", "jsmith")));
    Open();
    // From inside Sales the entry "[ .. ]" stands for Acme, written without a leading dot. Read
    // relative to the current container it would mean Acme.Sales.Acme, so the deletion has to take
    // it as a full name.
    Browse({"Acme", "Sales"});
    ClickEntry("[ .. ]");
    ClickDelete();

    EXPECT_EQ(desktop.messages.at(0).text,
              "Are you sure that you want to delete the whole container \"Acme\" ?");
    // Admin lies directly in Acme and jsmith one level down; both are deleted, which they would
    // not be if the name had been resolved below Sales.
    EXPECT_EQ(Lines(form->ListBoxLeaf), (TLines{"Deleted inetOrgPerson: Admin.Acme",
                                                "Deleted inetOrgPerson: jsmith.Sales.Acme"}));
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{"Deleted organizationalUnit: Sales.Acme"});
}

TEST_F(DeleteTest, AnEmptyContainerLeavesBothLogsEmpty) {
    station.WriteAcme(AcmeLdif(OuEntry("ou=Empty,o=Acme", "Empty")));
    Open();
    Browse({"Acme"});
    ClickEntry("Empty");
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf), TLines{});
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{});
    // Empty logs alone would look the same if nothing had been done; the listing without Empty
    // shows that the removal took place.
    EXPECT_EQ(AcmeNow(), TLines{"Admin"});
}

TEST_F(DeleteTest, WhileDeletingNothingCanChangeTheContextOrStartAgain) {
    OpenAtA();
    form->EditCurrentContainer->setEnabled(false);  // as it was before: given back disabled
    std::vector<bool> enabledDuring;
    desktop.onProcessMessages = [&] {
        // enabledDuring is filled before the two clicks and so also serves as the guard: if a
        // click leads back into this hook, it returns at once.
        if (!enabledDuring.empty()) {
            return;
        }
        enabledDuring = LockableControlsEnabled();
        ClickDelete();
        DoubleClickEntry("[ .. ]");
    };
    ClickDelete();

    EXPECT_EQ(enabledDuring, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(desktop.messages.size(), 1u);  // no second confirmation
    // Still .Acme, so the double-click on the parent had no effect. The two leaf lines after it
    // show that the first deletion ran to its end undisturbed.
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(Lines(form->ListBoxLeaf).size(), 2u);
    // The third control was disabled before the run and must come back that way, so the end of a
    // deletion restores the earlier states and does not simply enable everything.
    EXPECT_EQ(LockableControlsEnabled(), (std::vector<bool>{true, true, false, true}));
}

TEST_F(DeleteTest, ClosingDuringADeletionWaitsForItsEnd) {
    OpenAtA();
    bool closedAtOnce = true;
    int contextsDuring = 0;
    std::string barAfterClose;
    desktop.onProcessMessages = [&] {
        // The first pass asks the window to close. Its refusal sets closedAtOnce to false, so
        // later passes take the other branch and keep the first text they find on the bar.
        if (form->isVisible() && closedAtOnce) {
            closedAtOnce = form->close();
            contextsDuring = ClientLiveContexts();
        } else if (barAfterClose.empty()) {
            barAfterClose = form->StatusBar1->ShownText().toStdString();
        }
    };
    ClickDelete();

    EXPECT_FALSE(closedAtOnce);
    // The close was noted, and the bar still names the object being deleted.
    EXPECT_TRUE(barAfterClose.starts_with("The window closes when the deletion ends.  Deleting: "))
        << barAfterClose;
    EXPECT_GE(contextsDuring, 2);  // the main context and the walk's own
    EXPECT_EQ(Lines(form->ListBoxLeaf).size(), 2u);
    EXPECT_EQ(Lines(form->ListBoxCont).size(), 1u);
    EXPECT_FALSE(form->isVisible());
    // The other deletions end with one context alive, the form's. Here the window has closed after
    // the run, so that one is given back too.
    EXPECT_EQ(ClientLiveContexts(), 0);
}

TEST_F(DeleteTest, ClosingDuringAListingWaitsForItsEnd) {
    OpenAtA();
    bool closedAtOnce = true;
    desktop.onProcessMessages = [&] {
        if (form->isVisible() && closedAtOnce) {
            closedAtOnce = form->close();
        }
    };
    // Listing A's contents processes messages as well, so the hook's close arrives in the middle
    // of it.
    DoubleClickEntry("A");

    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(form->StatusBar1->ShownText().toStdString(),
              "The window closes when the listing ends.  " + HomePageAddress);
    // The new container and its entries are in place, so the listing was finished before the
    // window closed.
    EXPECT_EQ(Text("EditCurrentContainer"), ".A.Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "B"}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ClientLiveContexts(), 0);
}

TEST_F(DeleteTest, TheStatusBarOpensTheAddressOnlyWhileItShowsIt) {
    OpenAtA();
    // Clicked twice because opening the address leaves it on the bar, ready to be opened again.
    ClickStatusBar();
    ClickStatusBar();
    ASSERT_EQ(desktop.shellCalls.size(), 2u);
    EXPECT_EQ(desktop.shellCalls[0].file, HomePageAddress);
    EXPECT_EQ(desktop.shellCalls[0].parameters, "");

    desktop.shellCalls.clear();
    // During the run the bar names the object being deleted in place of the address, so clicks
    // made from the hook must start nothing.
    desktop.onProcessMessages = [&] { ClickStatusBar(); };
    ClickDelete();
    EXPECT_TRUE(desktop.shellCalls.empty());

    // Without the hook, the one call counted below can come from nothing but the test's own click.
    desktop.onProcessMessages = nullptr;
    ClickStatusBar();
    EXPECT_EQ(desktop.shellCalls.size(), 1u);
}

TEST_F(DeleteTest, AnUndoFileThatCannotBeMadeIsAnErrorBoxAndNothingIsDeleted) {
    OpenAtA();
    // A plain file stands where a folder is needed, so no treefell folder can be made below it.
    station.AddFile("blocker", "");
    // A folder anyone may write in is refused as one that cannot be made.
    const std::string open = station.Folder() + "/open";
    std::filesystem::create_directory(open);
    // The mode of a new folder is cut by the umask, so write permission for group and others has
    // to be set afterwards.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const std::pair<std::string, std::string> cases[] = {
        {station.Folder() + "/blocker", "/blocker/treefell cannot be made"},
        {open, "/open: the folder may be written by group or others"},
    };
    for (const auto& [stateHome, reason] : cases) {
        desktop.messages.clear();
        // Changing the variable between clicks works because the deletion looks it up each time;
        // the window stays the same throughout.
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        ClickDelete();
        // The confirmation comes first and the error second, so the undo file is made after the
        // question and before the first removal.
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.messages[1].kind, TMsgKind::Error);
        EXPECT_EQ(desktop.messages[1].text, "No undo file could be made, so nothing was deleted.");
        EXPECT_NE(desktop.messages[1].details.find(reason), std::string::npos)
            << desktop.messages[1].details;
        EXPECT_EQ(Lines(form->ListBoxLeaf), TLines{});
        EXPECT_EQ(AcmeNow(), (TLines{"Admin", "A"}));
    }

    // With a folder that can be made, the deletion's entries are in its undo file.
    setenv("XDG_STATE_HOME", (station.Folder() + "/state").c_str(), 1);
    ClickDelete();
    EXPECT_EQ(AcmeNow(), TLines{"Admin"});
    std::string folder = DSUndoFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    auto files = std::filesystem::directory_iterator(folder);
    // For an empty folder the iterator equals the end iterator, which must not be dereferenced for
    // its path below.
    ASSERT_NE(files, std::filesystem::directory_iterator());
    std::ifstream in(files->path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The entries stand in the order of deletion: x, y, B, A. A container thus follows what it
    // held, and putting the objects back has to go from the last entry to the first, so that each
    // parent exists before its children.
    EXPECT_EQ(text, std::string("version: 1\n") + kUndoEndsMarked +
                        "\n\n"
                        "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\n\n"
                        "dn: cn=y,ou=B,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: y\nsn: y\n\n"
                        "dn: ou=B,ou=A,o=Acme\nobjectClass: organizationalUnit\nou: B\n\n"
                        "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n\n# end\n");
}
