// Tree change and container browsing on the second page.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <functional>

#include "D_NW.h"
#include "TMainFormTest.h"
#include "TStatusBar.h"
#include "internal/ClientState.h"

namespace {

using TLines = std::vector<std::string>;

}  // namespace

// Walks from the root down to an empty container and back up, checking at each stop that the page,
// both lists and the question agree.
TEST_F(TMainFormTest, DoubleClicksMoveDownAndUpThroughTheContainers) {
    // Containers are given as beta, Alpha, Gamma, with a user between them. A sort by bytes would
    // give Alpha, Gamma, beta; the list is expected to show Alpha, beta, Gamma, while the objects
    // keep the order of this text.
    station.WriteAcme(
        AcmeLdif(OuEntry("ou=beta,o=Acme", "beta") + OuEntry("ou=Alpha,o=Acme", "Alpha") +
                 UserEntry("cn=jsmith,o=Acme", "jsmith") + OuEntry("ou=Gamma,o=Acme", "Gamma") +
                 OuEntry("ou=Sub,ou=Gamma,o=Acme", "Sub")));
    Open();

    DoubleClickEntry("Acme");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    // Containers sorted ignoring case under the way up; objects in the order delivered.
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "Alpha", "beta", "Gamma"}));
    EXPECT_EQ(
        Lines(form->ListBoxObjects),
        (TLines{"inetOrgPerson: Admin", "organizationalUnit: beta", "organizationalUnit: Alpha",
                "inetOrgPerson: jsmith", "organizationalUnit: Gamma"}));
    EXPECT_EQ(form->SelectedContainer, ".Acme");
    EXPECT_TRUE(form->BitBtnDelete->isEnabled());
    EXPECT_EQ(Text("LabelQuestion"), "Delete \".Acme\" and all subordinate objects?");

    DoubleClickEntry("Gamma");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Gamma.Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "Sub"}));
    EXPECT_EQ(Text("LabelQuestion"), "Delete \".Gamma.Acme\" and all subordinate objects?");

    // An empty container still offers the way back up.
    DoubleClickEntry("Sub");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Sub.Gamma.Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"[ .. ]"});
    EXPECT_EQ(Lines(form->ListBoxObjects), TLines{});

    // From .Sub.Gamma.Acme the first step up reaches .Gamma.Acme and the second .Acme.
    DoubleClickEntry("[ .. ]");
    DoubleClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    DoubleClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), "[Root]");
    // The root has nothing above it, so its list has no "[ .. ]" row, and it cannot be deleted.
    EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"Acme"});
    EXPECT_FALSE(form->BitBtnDelete->isEnabled());
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
}

// A single click changes SelectedContainer, the question and the Delete button, while the page
// stays in the container it lists; only a double click moves.
TEST_F(TMainFormTest, AClickOffersTheEntryForDeletionWithoutMoving) {
    station.WriteAcme();
    Open();
    Browse({"Acme", "A"});

    ClickEntry("B");
    EXPECT_EQ(form->SelectedContainer, ".B.A.Acme");
    EXPECT_EQ(Text("LabelQuestion"), "Delete \".B.A.Acme\" and all subordinate objects?");

    // The parent comes without its leading dot.
    ClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".A.Acme");
    EXPECT_EQ(form->SelectedContainer, "Acme");
    EXPECT_EQ(Text("LabelQuestion"), "Delete \"Acme\" and all subordinate objects?");
    EXPECT_TRUE(form->BitBtnDelete->isEnabled());

    // Now at .Acme, whose parent is the root. The question still names "[Root]", but the button
    // must be off.
    DoubleClickEntry("[ .. ]");
    ClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(form->SelectedContainer, "[Root]");
    EXPECT_FALSE(form->BitBtnDelete->isEnabled());
    EXPECT_EQ(Text("LabelQuestion"), "Delete \"[Root]\" and all subordinate objects?");
}

TEST_F(TMainFormTest, AClickWithNothingSelectedChangesNothing) {
    station.WriteAcme();
    Open();
    Browse({"Acme"});
    // Leaves .A.Acme as the selection, a value that differs from the current container, so any
    // handler that resets it would show.
    ClickEntry("A");
    form->ListBoxContainers->Clear();

    form->ListBoxContainers->setFocus();
    // With no row left to click, the handlers are reached by a key press and by direct calls. Each
    // must find no item and return without changing the selection, the container or the list.
    QTest::keyClick(form->ListBoxContainers, Qt::Key_Backspace);
    form->ListBoxContainersClick();
    form->ListBoxContainersDblClick();

    EXPECT_EQ(form->SelectedContainer, ".A.Acme");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(form->ListBoxContainers->ItemCount(), 0);
}

TEST_F(TMainFormTest, TheTypedContainerIsTheBaseAndARejectedMoveStaysPut) {
    station.WriteAcme();
    Open();
    Browse({"Acme"});

    // An entry of .Acme's list is resolved against whatever was typed.
    form->EditCurrentContainer->setText("Elsewhere");
    // The base was typed without a leading dot, so the name has none either: A under Elsewhere
    // becomes "A.Elsewhere", where .Acme would have given ".A.Acme".
    ClickEntry("A");
    EXPECT_EQ(form->SelectedContainer, "A.Elsewhere");

    // A name context the client refuses: the page lists the container the context still has.
    form->EditCurrentContainer->setText(".Nowhere");
    DoubleClickEntry("A");
    // Typing did not move the context, which is still at .Acme, so the refused move puts that name
    // back in place of the typed one, without a message box.
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "A"}));
    EXPECT_TRUE(desktop.messages.empty());
}

// A listing cut short by an object the directory cannot hand out says so until the next one.
TEST_F(TMainFormTest, AListingCutShortSaysSoInTheStatusBar) {
    // `unreadable` names the object whose reading fails and `objects` what is listed by then. A
    // delivers x before B, so a fault at x leaves the list empty and a fault at B leaves x.
    struct TCase {
        const char* unreadable;
        TLines objects;
    };
    const TCase cases[] = {
        {"x.A.Acme", {}},
        {"B.A.Acme", {"inetOrgPerson: x"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.unreadable);
        station.WriteAcme(kLdifAcmeAxBy,
                          std::string(R"({"nextObject": {")") + c.unreadable + R"(": -302}})");
        Open();
        Browse({"Acme"});
        EXPECT_EQ(form->StatusBar1->SimpleText(), HomePageAddress);
        DoubleClickEntry("A");
        EXPECT_EQ(Lines(form->ListBoxObjects), c.objects);
        // Neither case gets as far as reading B, so the containers list holds only the way up.
        EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"[ .. ]"});
        EXPECT_EQ(form->StatusBar1->SimpleText(),
                  "Error reading an object of .A.Acme (" + NWErrorText(kErrNoAccess) + ")");
        EXPECT_TRUE(desktop.messages.empty());

        // The next complete listing must put the usual text back in the status bar.
        DoubleClickEntry("[ .. ]");
        EXPECT_EQ(form->StatusBar1->SimpleText(), HomePageAddress);
        // The fixture cleans up only after the whole test, so each round does it here: the form
        // goes while the client is still running, then the client is shut down. The handle is
        // reset because an open one would keep the next InitNetWare from starting on the new
        // workstation.
        form.reset();
        ClientShutdown();
        NWConnHandle = kNoConnection;
    }
}

TEST_F(TMainFormTest, ChoosingTheCurrentTreeAgainReturnsToRoot) {
    station.WriteAcme();
    Open();
    Browse({"Acme", "A"});

    // Qt emits activated even when the user picks the entry already chosen, so the handler has to
    // cope with an unchanged index.
    emit form->ComboBoxTrees->activated(form->ComboBoxTrees->currentIndex());

    EXPECT_EQ(Text("EditCurrentContainer"), "[Root]");
    EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"Acme"});
    EXPECT_EQ(form->SelectedContainer, "[Root]");
    EXPECT_TRUE(desktop.messages.empty());
}

// The lists go on to show the tree the context keeps; the tree list must not name the other.
TEST_F(TMainFormTest, AFailedTreeChangeIsShownAndTheTreeListKeepsTheTreeBrowsed) {
    station.AddFile("tree.ldif", kLdifAcmeAxBy);
    station.AddFile("other.ldif", kLdifAcmeAxBy);  // trees may not share a journal
    station.WriteWorkstation(
        R"({"connections": [{"tree": "ACME", "user": "Admin.Acme", "primary": true},
                            {"tree": "OTHER"}],
            "trees": {"ACME": {"ldif": "tree.ldif"},
                      "OTHER": {"ldif": "other.ldif", "faults": {"changeTree": -302}}}})");
    Open();
    Browse({"Acme", "A"});

    int other = form->ComboBoxTrees->findText("OTHER");
    ASSERT_GE(other, 0);
    // setCurrentIndex from code does not emit activated, so a user's choice takes both: the new
    // index and then the signal.
    form->ComboBoxTrees->setCurrentIndex(other);
    emit form->ComboBoxTrees->activated(other);

    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Error);
    // -302 is shown as an unsigned 32-bit number: 0x100000000 - 0x12E = 0xFFFFFED2.
    EXPECT_EQ(desktop.messages[0].text, "Error FFFFFED2: DSChangeCurrentTree");
    // The selection made above has to be taken back, as the context is still on ACME. The page has
    // nevertheless gone to the root of that tree.
    EXPECT_EQ(form->ComboBoxTrees->currentText().toStdString(), "ACME");
    EXPECT_EQ(Text("EditCurrentContainer"), "[Root]");
    EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"Acme"});
    EXPECT_EQ(form->SelectedContainer, "[Root]");
}

TEST_F(TMainFormTest, WhileAListingRunsNothingCanMoveChangeTreeOrDelete) {
    station.WriteAcme();
    Open();
    Browse({"Acme"});
    std::vector<bool> enabledDuring;
    // Runs in the middle of the listing, whenever the form lets the desktop process messages. This
    // is the moment at which real input could get in.
    desktop.onProcessMessages = [&] {
        // Acts on the first call only. The vector is filled before any input is sent, so a nested
        // call made by that input returns here as well.
        if (!enabledDuring.empty()) {
            return;
        }
        enabledDuring = LockableControlsEnabled();
        // The point lies in the top row, so on an unlocked list this would be a double click on an
        // entry.
        QTest::mouseDClick(form->ListBoxContainers->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(form->EditCurrentContainer, "typed");
        ClickDelete();
    };
    DoubleClickEntry("A");
    desktop.onProcessMessages = nullptr;

    EXPECT_EQ(enabledDuring, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(desktop.messages.empty());  // no deletion was asked for
    // The listing must end as if no input had come: in A, with each entry listed once and the
    // typed text nowhere to be seen.
    EXPECT_EQ(Text("EditCurrentContainer"), ".A.Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "B"}));
    EXPECT_EQ(Lines(form->ListBoxObjects), (TLines{"inetOrgPerson: x", "organizationalUnit: B"}));
    // The locks must be lifted again when the listing ends.
    EXPECT_EQ(LockableControlsEnabled(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(TMainFormTest, KeyboardFocusStaysInTheListAfterAMoveAndOnDeleteAfterADeletion) {
    station.WriteAcme();
    Open();
    form->activateWindow();
    // QApplication::focusWidget() knows only the focus within the active window, so the checks
    // below mean nothing until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ListBoxContainers->setFocus();
    DoubleClickEntry("Acme");
    // The list is locked during the move, and a disabled widget loses the focus in Qt, so the form
    // has to give it back.
    EXPECT_EQ(QApplication::focusWidget(), form->ListBoxContainers);

    // A widget on a hidden page cannot hold the focus, so the page is changed before the button is
    // focused.
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    form->BitBtnDelete->setFocus();
    QTest::keyClick(form->BitBtnDelete, Qt::Key_Space);
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), form->BitBtnDelete);
}

// The highlighted entry, the Delete button and the question name one container after any
// gesture: only a whole left click or the keyboard moves the highlight.
TEST_F(TMainFormTest, TheHighlightedEntryIsAlwaysTheOneOfferedForDeletion) {
    station.WriteAcme(AcmeLdif(OuEntry("ou=A,o=Acme", "A") + OuEntry("ou=B,o=Acme", "B") +
                               OuEntry("ou=C,o=Acme", "C")));
    Open();
    Browse({"Acme"});
    QWidget* list = form->ListBoxContainers->viewport();
    // Works out from the list alone which container the highlight stands for: the highlighted row
    // resolved against the current container, or that container itself when no row is highlighted.
    // The loop compares this with what the form offers.
    auto highlighted = [&] {
        int row = form->ListBoxContainers->ItemIndex();
        return row < 0 ? Text("EditCurrentContainer")
                       : DSResolveName(Text("EditCurrentContainer"),
                                       form->ListBoxContainers->ItemText(row));
    };
    // `offered` is the container that must be selected after `act`, starting from A highlighted in
    // .Acme.
    struct TGesture {
        const char* title;
        std::function<void()> act;
        const char* offered;
    };
    // The rows are "[ .. ]", A, B, C. From A, Down gives B and Up gives the way up, which from
    // .Acme is "[Root]". The first four gestures must leave the highlight on A.
    const TGesture gestures[] = {
        {"right click", [&] { QTest::mouseClick(list, Qt::RightButton, {}, EntryCentre("B")); },
         ".A.Acme"},
        {"press on the way up, release on another entry",
         [&] {
             // A drag across the list: neither the press, the rows passed on the way nor the
             // release may move the highlight, as press and release are on different entries.
             QTest::mousePress(list, Qt::LeftButton, {}, EntryCentre("[ .. ]"));
             QTest::mouseMove(list, EntryCentre("B"));
             QTest::mouseMove(list, EntryCentre("C"));
             QTest::mouseRelease(list, Qt::LeftButton, {}, EntryCentre("C"));
         },
         ".A.Acme"},
        {"Ctrl+click on the highlighted entry",
         [&] { QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, EntryCentre("A")); },
         ".A.Acme"},
        {"Ctrl+Space",
         [&] { QTest::keyClick(form->ListBoxContainers, Qt::Key_Space, Qt::ControlModifier); },
         ".A.Acme"},
        {"Ctrl+click on another entry",
         [&] { QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, EntryCentre("C")); },
         ".C.Acme"},
        {"arrow down", [&] { QTest::keyClick(form->ListBoxContainers, Qt::Key_Down); }, ".B.Acme"},
        {"arrow up", [&] { QTest::keyClick(form->ListBoxContainers, Qt::Key_Up); }, "[Root]"},
    };
    for (const TGesture& gesture : gestures) {
        SCOPED_TRACE(gesture.title);
        // Puts the highlight back on A, so that no gesture depends on where the one before left
        // it.
        ClickEntry("A");
        form->ListBoxContainers->setFocus();
        gesture.act();
        EXPECT_EQ(highlighted(), gesture.offered);
        EXPECT_EQ(form->SelectedContainer, gesture.offered);
        EXPECT_EQ(Text("LabelQuestion"),
                  std::string("Delete \"") + gesture.offered + "\" and all subordinate objects?");
        // The std::string on the right makes this compare the text; two const char pointers would
        // compare addresses.
        EXPECT_EQ(form->BitBtnDelete->isEnabled(), gesture.offered != std::string("[Root]"));
    }
}

// The frame the keyboard moves from is on the highlighted entry after every refresh, so the
// first arrow key goes on from what is offered, never from a row the refresh left it on.
TEST_F(TMainFormTest, AfterARefreshTheKeyboardGoesOnFromTheHighlightedEntry) {
    station.WriteAcme(AcmeLdif(OuEntry("ou=A,o=Acme", "A") + OuEntry("ou=B,o=Acme", "B") +
                               OuEntry("ou=C,o=Acme", "C") + OuEntry("ou=D,ou=C,o=Acme", "D")));
    Open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TListBox* list = form->ListBoxContainers;
    struct TRefresh {
        const char* title;
        std::function<void()> act;
        const char* current;
        const char* afterDown;  // offered after one Down key
    };
    // The order matters, as each step starts where the last one ended: [Root], .Acme, .C.Acme,
    // .Acme and back to [Root]. One Down key lands on row 0, which is the way up inside a
    // container, so .C.Acme offers "Acme"; at the root it is the entry Acme, so ".Acme" is
    // offered.
    const TRefresh refreshes[] = {
        {"into a container", [&] { DoubleClickEntry("Acme"); }, ".Acme", "[Root]"},
        {"into a sub-container", [&] { DoubleClickEntry("C"); }, ".C.Acme", "Acme"},
        {"up", [&] { DoubleClickEntry("[ .. ]"); }, ".Acme", "[Root]"},
        {"the tree again",
         [&] { emit form->ComboBoxTrees->activated(form->ComboBoxTrees->currentIndex()); },
         "[Root]", ".Acme"},
    };
    for (const TRefresh& refresh : refreshes) {
        SCOPED_TRACE(refresh.title);
        // Set before the refresh, because the refresh itself has to keep the focus in the list.
        list->setFocus();
        refresh.act();
        ASSERT_EQ(Text("EditCurrentContainer"), refresh.current);
        EXPECT_EQ(QApplication::focusWidget(), list);
        // The highlight and the keyboard's current index are separate in Qt, so both are checked.
        // Were the current index left on row 0, the Down key would go on to row 1 and skip the
        // first entry.
        EXPECT_EQ(list->ItemIndex(), -1);
        EXPECT_FALSE(list->currentIndex().isValid());
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->ItemIndex(), 0);
        EXPECT_EQ(form->SelectedContainer, refresh.afterDown);
        EXPECT_EQ(list->currentIndex().row(), 0);
    }
}

// The objects list is display only, as the form has it: greyed like a disabled list, taking no
// selection or focus. Yet the wheel and its scroll bar bring every object into sight.
TEST_F(TMainFormTest, TheObjectsListTakesNoInputButScrolls) {
    std::string users;
    // Enough rows to overflow the view, without which the scroll bar would have no range.
    for (int number = 0; number < 200; ++number) {
        users += UserEntry("cn=u" + std::to_string(number) + ",ou=A,o=Acme",
                           "u" + std::to_string(number));
    }
    station.WriteAcme(AcmeLdif(OuEntry("ou=A,o=Acme", "A") + users));
    Open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Browse({"Acme", "A"});
    TListBox* objects = form->ListBoxObjects;
    ASSERT_EQ(objects->ItemCount(), 200);
    QScrollBar* bar = objects->verticalScrollBar();
    // The view lays its rows out when the event loop next runs.
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 0; }));
    EXPECT_TRUE(bar->isEnabled());

    QPoint inside = objects->viewport()->rect().center();
    // An angle of -120 is one notch of an ordinary mouse wheel, turned towards the user, which
    // scrolls down and raises the bar's value.
    QWheelEvent wheel(inside, objects->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(objects->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    int scrolled = bar->value();
    // A click near the bar's lower end moves further down, so the value must pass the one the
    // wheel reached.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 20));
    EXPECT_GT(bar->value(), scrolled);

    // The focus is parked in the other list, so that a click which took it away would be noticed.
    form->ListBoxContainers->setFocus();
    QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, inside);
    QTest::mouseDClick(objects->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_FALSE(objects->selectionModel()->hasSelection());
    EXPECT_EQ(QApplication::focusWidget(), form->ListBoxContainers);
    EXPECT_EQ(objects->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form->SelectedContainer, ".A.Acme");

    // An enabled list must already look as it does when disabled, so the two pictures have to be
    // equal. This comes last because it leaves the list disabled.
    QImage shown = objects->viewport()->grab().toImage();
    objects->setEnabled(false);
    EXPECT_EQ(objects->viewport()->grab().toImage(), shown);
}

// After deleting an ancestor of the current container, going up lands on the nearest
// container that still exists; a typed base that names nothing is still refused.
TEST_F(TMainFormTest, UpFromADeletedContainerGoesToItsNearestExistingAncestor) {
    station.WriteAcme();
    Open();
    Browse({"Acme", "A", "B"});
    // Inside .B.A.Acme the way up stands for A.Acme, so the deletion removes the current container
    // along with its parent.
    ClickEntry("[ .. ]");
    ASSERT_EQ(form->SelectedContainer, "A.Acme");
    ClickDelete();
    ASSERT_EQ(desktop.messages.size(), 1u);

    // The parent A.Acme is gone, so the move goes on to .Acme, the next one up. Its list shows
    // only the way up, as A was its only container.
    DoubleClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(Lines(form->ListBoxContainers), TLines{"[ .. ]"});
    EXPECT_EQ(form->SelectedContainer, ".Acme");
    EXPECT_EQ(Text("LabelQuestion"), "Delete \".Acme\" and all subordinate objects?");

    // Neither this name nor its parent exists, so there is no ancestor to fall back on: the page
    // stays at .Acme, and the count of messages shows that no box appeared.
    form->EditCurrentContainer->setText(".Gone.Nowhere");
    DoubleClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_EQ(desktop.messages.size(), 1u);
}

TEST_F(TMainFormTest, ContainersAreListedAsAReaderExpects) {
    // Names go in as base64 because a plain LDIF value may hold only ASCII. In the UTF-8 literals
    // below a hex escape runs on over any hex digit that follows; here the next letter is an r,
    // which ends it.
    auto base64Ou = [](const std::string& name) { return Base64Entry(name, name, "o=Acme", true); };
    station.WriteAcme(AcmeLdif(base64Ou("Zed") + base64Ou("Z\xC3\xBCrich") + base64Ou("_under") +
                               base64Ou("\xC3\x84rzte") + base64Ou("arztpraxis") +
                               base64Ou("Arzt")));
    Open();
    Browse({"Acme"});
    // Letter case and accents do not separate the names: Arzt, Ärzte and arztpraxis stand
    // together, with Ärzte before arztpraxis because e comes before p. By bytes, arztpraxis would
    // follow both Z names and Ärzte would come last of all.
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "_under", "Arzt", "\xC3\x84rzte",
                                                      "arztpraxis", "Zed", "Z\xC3\xBCrich"}));
}
