// Removals persist in a journal beside the LDIF file and survive a new start.

#include <filesystem>

#include "TClientTest.h"

namespace {

// Removes entries from a small LDIF tree, shuts the client down, starts it again and checks that
// the listing and the journal agree. Restart carries this: it frees the context before the
// shutdown, starts anew and sets the typeless flag on the new context, because the flag does not
// outlive the old one and the lists are compared with bare names such as x. Other tests write the
// journal by hand while no client runs, to show how a cut, unterminated or broken one is read.
class ClientPersistenceTest : public TClientTest {
protected:
    void Restart() {
        FreeContext();
        ClientShutdown();
        ASSERT_EQ(ClientStart(0, 0), 0);
        ASSERT_EQ(ClientCreateContext(&context), 0);
        uint32_t flags = kFlagTypeless;
        ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);
    }
};

TEST_F(ClientPersistenceTest, RemovalsAreStillGoneAfterANewStart) {
    StartOn(kLdifAcmeAxBy);
    // y goes first, because B can only be removed once it holds no objects. The journal has to
    // keep that order for the replay.
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    ASSERT_EQ(ClientRemoveObject(context, ".B.A.Acme"), 0);
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"x"});
    // This record is appended in a second session, so the start after it replays the removals of
    // two sessions.
    ASSERT_EQ(ClientRemoveObject(context, ".x.A.Acme"), 0);
    Restart();
    EXPECT_TRUE(ListNames(".A.Acme").empty());
    EXPECT_EQ(workstation.ReadFile("tree.ldif"), kLdifAcmeAxBy);  // the LDIF itself is kept
    FreeContext();
}

// Replaying the journal gives the flags the removals left, not those of a fresh file.
TEST_F(ClientPersistenceTest, AnEmptiedDeskIsStillAContainerAfterANewStart) {
    StartOn(std::string(kLdifAcmeAxBy) +
            "\ndn: cn=Desk,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
            "dn: cn=drawer,cn=Desk,ou=A,o=Acme\nobjectClass: inetOrgPerson\n");
    ASSERT_EQ(ClientRemoveObject(context, ".drawer.Desk.A.Acme"), 0);
    // Pass 0 lists the tree as the removal left it, pass 1 the tree rebuilt by a replay. Both must
    // show the same flags.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto batches = ListBatches(".A.Acme");
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0].size(), 3u);
        // Objects are listed in the order of the LDIF file: x, B, then Desk at index 2.
        EXPECT_EQ(batches[0][2].name, "Desk");
        EXPECT_EQ(batches[0][2].info.flags, kObjectIsContainer);
        Restart();
    }
    EXPECT_EQ(ClientRemoveObject(context, ".Desk.A.Acme"), 0);
    FreeContext();
}

TEST_F(ClientPersistenceTest, NamesThatNeedEscapesOrBase64SurviveTheJournal) {
    std::string ldif = std::string(kLdifAcmeAxBy) +
                       "\ndn: cn=a\\,b \\+ c\\3D,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
                       "dn:: Y249SsO8cmdlbixvdT1BLG89QWNtZQ==\nobjectClass: inetOrgPerson\n";
    StartOn(ldif);
    // In a listed name the comma stands bare, while plus and equals signs keep a backslash, so the
    // hex escape \3D comes back as \=.
    EXPECT_EQ(ListNames(".A.Acme"),
              (std::vector<std::string>{"x", "B", "a,b \\+ c\\=", "J\xC3\xBCrgen"}));
    ASSERT_EQ(ClientRemoveObject(context, "a,b \\+ c\\=.A.Acme"), 0);
    ASSERT_EQ(ClientRemoveObject(context, "J\xC3\xBCrgen.A.Acme"), 0);
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
    FreeContext();
}

TEST_F(ClientPersistenceTest, AJournalCutInARecordIsReadUpToItsLastWholeRecord) {
    StartOn(kLdifAcmeAxBy);
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    FreeContext();
    ClientShutdown();
    std::string whole = workstation.ReadFile("tree.journal.ldif");
    // The cuts fall inside the DN, inside the changetype value, and after a complete DN line with
    // no changetype following.
    const std::string cuts[] = {"dn: cn=x,ou=A,o=Ac", "dn: cn=x,ou=A,o=Acme\nchangetype: del",
                                "dn: cn=x,ou=A,o=Acme\n"};
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(cut);
        workstation.AddFile("tree.journal.ldif", whole + cut);
        testing::internal::CaptureStderr();
        ASSERT_EQ(ClientStart(0, 0), 0);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("tree.journal.ldif: line 4: warning"), std::string::npos) << said;
        ASSERT_EQ(ClientCreateContext(&context), 0);
        uint32_t flags = kFlagTypeless;
        ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);
        // x stays, even where its DN was complete in the cut record, and B is empty because the
        // whole record before it was applied.
        EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
        EXPECT_TRUE(ListNames(".B.A.Acme").empty());
        // The cut record is taken out of the file, so a later removal stays whole.
        EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"), whole);
        FreeContext();
        ClientShutdown();
    }
}

TEST_F(ClientPersistenceTest, AJournalWithoutItsLastLineBreakGoesOnWhole) {
    StartOn(kLdifAcmeAxBy);
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    FreeContext();
    ClientShutdown();
    std::string journal = workstation.ReadFile("tree.journal.ldif");
    // The journal ends in two line breaks. Dropping both leaves "changetype: delete" as its last
    // text, which still counts as a whole record.
    workstation.AddFile("tree.journal.ldif", journal.substr(0, journal.size() - 2));
    ASSERT_EQ(ClientStart(0, 0), 0);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    // The context made just above has no typeless flag, so the name is given with its types.
    ASSERT_EQ(ClientRemoveObject(context, ".CN=x.OU=A.O=Acme"), 0);
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"B"});
    EXPECT_TRUE(ListNames(".B.A.Acme").empty());
    FreeContext();
}

TEST_F(ClientPersistenceTest, ABrokenRecordBeforeTheLastKeepsTheClientFromStarting) {
    // The unusable record is followed by another one, so it cannot pass for a record cut off at
    // the end.
    workstation.AddFile("tree.journal.ldif",
                        "dn: cn=x,ou=A,o=Acme\nchangetype: modify\n\n"
                        "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
    workstation.WriteSingleTree("ACME_TREE", kLdifAcmeAxBy);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tree.journal.ldif: line 1"), std::string::npos) << said;
}

TEST_F(ClientPersistenceTest, AJournalThatCannotBeWrittenRefusesTheRemoval) {
    StartOn(kLdifAcmeAxBy);
    // A directory in the journal's place makes every open for writing fail, even for root, whom
    // file modes would not stop.
    std::filesystem::create_directory(workstation.Folder() + "/tree.journal.ldif");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrStoreFailure);
    testing::internal::GetCapturedStderr();
    // The refused removal must leave the tree in memory as it was, or it would differ from what
    // the next start reads.
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
    FreeContext();
    std::filesystem::remove(workstation.Folder() + "/tree.journal.ldif");
}

}  // namespace
