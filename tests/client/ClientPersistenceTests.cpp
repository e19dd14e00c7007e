// Removals persist in a journal beside the LDIF file and survive a new start.

#include <filesystem>

#include "TClientTest.h"
#include "memory/TMemoryStore.h"

namespace {

// Drives removals through the client, and in one test through TMemoryStore itself, and compares
// the journal text, the listings and the diagnostics with what is expected. A removal appends a
// delete record to the journal; a start reads the LDIF file and replays the journal over it.
// Restart joins the two halves: it frees the context, shuts down, starts again and sets the
// typeless flag on the new context. Journals written by hand stand in for a writer that was
// stopped, for another process or for an unusable file. They have to be in place before the start
// or the removal that is to read them.
class ClientPersistenceTest : public TClientTest {
protected:
    // A failed ASSERT_ returns from this helper only, and the calling test goes on. The macros
    // also require the helper to return void.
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
    // Listing is a read, so it must not leave a journal behind.
    ListNames(".A.Acme");
    // Only a removal makes the journal.
    EXPECT_FALSE(std::filesystem::exists(workstation.Folder() + "/tree.journal.ldif"));
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    ASSERT_EQ(ClientRemoveObject(context, ".B.A.Acme"), 0);
    // The file is read while the client still runs: a record is written by the time its removal
    // returns, not at the shutdown.
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"x"});
    // The second session appends to the journal that the first one left, and the next start
    // replays all three records.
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
    // Pass 0 sees the tree right after the removal, pass 1 the tree a replay built. The restart at
    // the end of pass 1 leaves a replayed tree for the removal below.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto batches = ListBatches(".A.Acme");
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0].size(), 3u);
        EXPECT_EQ(batches[0][2].name, "Desk");
        // The flags are compared as a whole, so any further flag on the emptied Desk would fail
        // the test too.
        EXPECT_EQ(batches[0][2].info.flags, kObjectIsContainer);
        Restart();
    }
    // Desk can go now, because the replay has removed the drawer it held.
    EXPECT_EQ(ClientRemoveObject(context, ".Desk.A.Acme"), 0);
    FreeContext();
}

TEST_F(ClientPersistenceTest, NamesThatNeedEscapesOrBase64SurviveTheJournal) {
    // With 100 letters in the name, the DN line is longer than the width at which LDIF writers
    // commonly fold.
    const std::string longName(100, 'l');
    std::string ldif = std::string(kLdifAcmeAxBy) +
                       "\ndn: cn=a\\,b \\+ c\\3D,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
                       "dn:: Y249SsO8cmdlbixvdT1BLG89QWNtZQ==\nobjectClass: inetOrgPerson\n\n"
                       "dn: cn=" +
                       longName + ",ou=A,o=Acme\nobjectClass: inetOrgPerson\n";
    StartOn(ldif);
    // The names come in file order. Dotted names leave the comma bare but escape plus and equals
    // signs, whereas the DNs in the journal escape the comma as well.
    EXPECT_EQ(ListNames(".A.Acme"),
              (std::vector<std::string>{"x", "B", "a,b \\+ c\\=", "J\xC3\xBCrgen", longName}));
    ASSERT_EQ(ClientRemoveObject(context, "a,b \\+ c\\=.A.Acme"), 0);
    ASSERT_EQ(ClientRemoveObject(context, "J\xC3\xBCrgen.A.Acme"), 0);
    ASSERT_EQ(ClientRemoveObject(context, (longName + ".A.Acme").c_str()), 0);
    // Text that is not plain ASCII goes as base64; a long line is never folded.
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=a\\,b \\+ c\\=,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn:: Y249SsO8cmdlbixvdT1BLG89QWNtZQ==\nchangetype: delete\n\n"
              "dn: cn=" +
                  longName + ",ou=A,o=Acme\nchangetype: delete\n\n");
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
    FreeContext();
}

// Removals sent in flight, as a deletion sends them: siblings share their parent's part of
// the DN, which the records still escape, or put in base64 with the rest, as one alone would.
TEST_F(ClientPersistenceTest, SiblingsSentInFlightGetTheRecordsEachWouldGetAlone) {
    // The parent's own name holds a comma, so each child's DN repeats an escaped part. The
    // children add a plain name, one that needs base64 and one with a leading space.
    StartOn(std::string(kLdifAcmeAxBy) +
            "\ndn: ou=a\\,b,ou=A,o=Acme\nobjectClass: organizationalUnit\n\n"
            "dn: cn=plain,ou=a\\,b,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
            "dn:: Y249SsO8cmdlbixvdT1hXCxiLG91PUEsbz1BY21l\nobjectClass: inetOrgPerson\n\n"
            "dn: cn=\\ lead,ou=a\\,b,ou=A,o=Acme\nobjectClass: inetOrgPerson\n");
    // Each batch in turn: a container's removal waits for its objects'.
    const std::vector<std::vector<const char*>> batches = {
        {".plain.a,b.A.Acme", ".J\xC3\xBCrgen.a,b.A.Acme", ". lead.a,b.A.Acme", ".x.A.Acme",
         ".y.B.A.Acme"},
        {".a,b.A.Acme"}};
    // The ticket runs on over both batches: 1 to 5 for the first, 6 for the second. No two
    // removals share one.
    uint64_t ticket = 1;
    for (const auto& batch : batches) {
        for (const char* name : batch) {
            ASSERT_EQ(ClientSendRemoval(context, name, false, ticket++), 0) << name;
        }
        // One answer is taken for each removal sent. The loop does not check which ticket comes
        // back, only that its code is 0, so the answers may come in any order.
        for (size_t taken = 0; taken < batch.size(); ++taken) {
            uint64_t answered = 0;
            // The start value is not 0, so a code that was never filled in cannot pass for
            // success.
            TNWCode code = -1;
            std::string entry;
            std::string message;
            ASSERT_EQ(ClientTakeRemovalAnswer(context, 0, answered, code, entry, message), 1);
            EXPECT_EQ(code, 0) << answered;
        }
    }
    // The records stand in the order of sending. For the base64 name the whole DN is encoded, the
    // parent's part included. x and y have other parents than the first three and must not take
    // over their part of the DN.
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=plain,ou=a\\,b,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn:: Y249SsO8cmdlbixvdT1hXCxiLG91PUEsbz1BY21l\nchangetype: delete\n\n"
              "dn: cn=\\ lead,ou=a\\,b,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: ou=a\\,b,ou=A,o=Acme\nchangetype: delete\n\n");
    Restart();
    // x and the container a,b are gone from A. B stays, though it has lost y.
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"B"}));
    FreeContext();
}

// Two siblings share the first value of a multi-valued name: the values after it tell them
// apart, and the one removed stays removed after a new start.
TEST_F(ClientPersistenceTest, AMultiValuedNameIsMatchedByAllItsValuesAndSurvivesTheJournal) {
    // The first value, m, is the same in two entries. The second value of one holds a dot and a
    // plus sign, both of which mean something in a dotted name.
    StartOn(std::string(kLdifAcmeAxBy) +
            "\ndn: cn=m+sn=a.b\\+c,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
            "dn: cn=m+sn=other,ou=A,o=Acme\nobjectClass: inetOrgPerson\n\n"
            "dn: cn=n+sn=sent,ou=A,o=Acme\nobjectClass: inetOrgPerson\n");
    // A bare plus joins the values of one name, while a dot or plus inside a value is escaped:
    // a.b+c is listed as a\.b\+c.
    EXPECT_EQ(ListNames(".A.Acme"),
              (std::vector<std::string>{"x", "B", "m+a\\.b\\+c", "m+other", "n+sent"}));
    // The first value alone names neither of the two siblings.
    EXPECT_EQ(ClientRemoveObject(context, ".m.A.Acme"), kErrNoSuchEntry);
    // a.b is only the beginning of the value a.b+c, and a beginning is no match.
    EXPECT_EQ(ClientRemoveObject(context, ".M+A\\.B.A.Acme"), kErrNoSuchEntry);
    // Letter case does not matter in the match. The record still gets the entry's own spelling and
    // its attribute types, as the next check shows.
    ASSERT_EQ(ClientRemoveObject(context, ".M+A\\.B\\+C.A.Acme"), 0);
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=m+sn=a.b\\+c,ou=A,o=Acme\nchangetype: delete\n\n");
    // Sent as a deletion sends it, through a find of the store's own.
    ASSERT_EQ(ClientSendRemoval(context, ".n+sent.A.Acme", false, 7), 0);
    uint64_t ticket = 0;
    TNWCode code = -1;
    std::string entry;
    std::string message;
    ASSERT_EQ(ClientTakeRemovalAnswer(context, 0, ticket, code, entry, message), 1);
    // The answer carries the ticket given with the removal, which is how a caller tells the
    // answers apart.
    EXPECT_EQ(ticket, 7u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              "dn: cn=m+sn=a.b\\+c,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: cn=n+sn=sent,ou=A,o=Acme\nchangetype: delete\n\n");
    Restart();
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B", "m+other"}));
    // A name with types is accepted here although Restart has set the typeless flag.
    ASSERT_EQ(ClientRemoveObject(context, ".CN=m+SN=other.A.Acme"), 0);
    FreeContext();
}

// A writer stopped in the middle of a record leaves no final line break. A start only
// reads past it; the next removal, alone on the file, cuts it back before it appends.
TEST_F(ClientPersistenceTest, ARecordCutOffIsCutBackOnlyByTheNextRemoval) {
    StartOn(kLdifAcmeAxBy);
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    FreeContext();
    ClientShutdown();
    // This is the good part, three lines long. Each pass writes it again with another cut behind
    // it, so no pass depends on what the one before wrote.
    const std::string whole = workstation.ReadFile("tree.journal.ldif");
    // The cuts fall inside a DN, inside a changetype value and inside a base64 value.
    for (const std::string cut :
         {"dn: cn=x,ou=A,o=Ac", "dn: cn=x,ou=A,o=Acme\nchangetype: del", "dn:: Y249eCxvdT1BLG"}) {
        SCOPED_TRACE(cut);
        workstation.AddFile("tree.journal.ldif", whole + cut);
        testing::internal::CaptureStderr();
        // The client is already down and the context freed at this point, so Restart frees and
        // shuts down a second time. The test relies on both calls bearing that.
        Restart();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("tree.journal.ldif: line 4: warning: the last record is cut off and "
                            "is not applied"),
                  std::string::npos)
            << said;
        // x is still listed, so nothing of the cut record was applied. The record before it was,
        // which leaves B empty.
        EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
        EXPECT_TRUE(ListNames(".B.A.Acme").empty());
        // The start must leave the file byte for byte as it was, the cut end included.
        EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"), whole + cut);

        testing::internal::CaptureStderr();
        // This can only succeed if the replay removed y, since B has to be empty.
        ASSERT_EQ(ClientRemoveObject(context, ".B.A.Acme"), 0);
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("line 4: warning: the last record is cut off and is cut back"),
                  std::string::npos)
            << said;
        // The new record begins exactly where the cut one began. Without the cutting back, the two
        // would run together on one line.
        EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
                  whole + "dn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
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
    // Both final line breaks go, so the file ends in "changetype: delete". The record is complete
    // and is kept, but the next one needs line breaks put in front of it.
    workstation.AddFile("tree.journal.ldif", journal.substr(0, journal.size() - 2));
    ASSERT_EQ(ClientStart(0, 0), 0);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    // The typeless flag is not set on this context, hence the typed name.
    ASSERT_EQ(ClientRemoveObject(context, ".CN=x.OU=A.O=Acme"), 0);
    Restart();
    // Both removals are replayed: x is gone from A, and y from B.
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"B"});
    EXPECT_TRUE(ListNames(".B.A.Acme").empty());
    FreeContext();
}

// A whole record that is no removal or addition to apply, last or not, stops the start and is kept.
TEST_F(ClientPersistenceTest, AnUnusableWholeRecordStopsTheStartAndTheFileIsKept) {
    // The record has a NUL inside, so its length has to come from sizeof, less the terminator.
    // Built from the pointer alone, the string would end at ou=A.
    const char kNulRecord[] = "dn: cn=x,ou=A\0\xff\xfe,o=Acme\nchangetype: delete\n\n";
    const std::string y = "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n";
    struct TCase {
        std::string journal;
        // The text that must follow the journal's name and ": " in the diagnostic.
        std::string reason;
    };
    // The cases cover records of the wrong kind, bytes that are no LDIF text, and records that
    // parse but cannot be applied, such as a removal of B while it still holds y. A version line
    // is accepted for version 1 only, and only at the top of the file.
    const TCase cases[] = {
        {"dn: cn=x,ou=A,o=Acme\nchangetype: modify\n\n" + y,
         "line 1: the record is not \"dn: ...\" followed by \"changetype: delete\""},
        {y + "dn: cn=x,ou=A,o=Acme\nchangetype: modify\nreplace: sn\nsn: z\n",
         "line 4: the record"},
        {y + std::string(kNulRecord, sizeof kNulRecord - 1), "line 4: the record holds a NUL byte"},
        {y + "\x7f\x45\x4c\x46\x02\x01\x01\n", "line 4: a line cannot be parsed"},
        {y + "dn:\nchangetype: delete\n", "line 4: the DN is empty"},
        {y + "dn: cn=n,ou=A,o=Acme\nchangetype: add\ncn: n\n",
         "line 4: the entry \"cn=n,ou=A,o=Acme\" has no objectClass"},
        {"dn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n" + y,
         "line 1: \"ou=B,ou=A,o=Acme\" still holds objects"},
        {"version: 2\n\n" + y, "line 1: LDIF version \"2\""},
        {y + "version: 1\n", "line 4: the record is not"},
        // Another file is never read in.
        {"include: file:///etc/passwd\n\n" + y, "line 1: the record is not"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.reason);
        workstation.AddFile("tree.journal.ldif", c.journal);
        workstation.WriteSingleTree("ACME_TREE", kLdifAcmeAxBy);
        testing::internal::CaptureStderr();
        // The start is called directly because it has to fail. No context is made, so there is
        // none to free.
        EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("tree.journal.ldif: " + c.reason), std::string::npos) << said;
        // Whatever the reason for the refusal, the journal is neither cut nor rewritten.
        EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"), c.journal);
    }
}

TEST_F(ClientPersistenceTest, AVersionLineAndRemovalsOfAbsentEntriesAreRead) {
    const std::string y = "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n";
    const std::string journals[] = {
        "version: 1\n\n" + y,
        "version: 1\n" + y,
        // Journals kept from before an LDIF file was edited still open.
        "dn: cn=gone,ou=A,o=Acme\nchangetype: delete\n\n" + y,
    };
    for (const std::string& journal : journals) {
        SCOPED_TRACE(journal);
        // The journal has to be there before StartOn, because the start replays it.
        workstation.AddFile("tree.journal.ldif", journal);
        testing::internal::CaptureStderr();
        StartOn(kLdifAcmeAxBy);
        std::string said = testing::internal::GetCapturedStderr();
        // Both sides are bools: the absent entry is named in a diagnostic exactly when the journal
        // has a record for it.
        EXPECT_EQ(said.find("gone") != std::string::npos, journal.find("gone") != std::string::npos)
            << said;
        // y was removed, so the records after a version line or after a removal that found nothing
        // are still applied.
        EXPECT_TRUE(ListNames(".B.A.Acme").empty());
        ASSERT_EQ(ClientRemoveObject(context, ".x.A.Acme"), 0);
        // The new record goes behind the old text, and the version line and the record for the
        // absent entry stay.
        EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
                  journal + "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\n");
        FreeContext();
    }
}

// A replay finds each removal where the one before it was found while it can: a container
// removed and added back is the new one, and so is what is added to it.
TEST_F(ClientPersistenceTest, ARemovalFromAContainerAddedBackIsFoundInTheNewOne) {
    // y and B go, a new B comes with z, w and v, then z, v and x go. A is left with B, and B with
    // w.
    workstation.AddFile("tree.journal.ldif",
                        "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
                        "dn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
                        "dn: ou=B,ou=A,o=Acme\nchangetype: add\nobjectClass: organizationalUnit\n\n"
                        "dn: cn=z,ou=B,ou=A,o=Acme\nchangetype: add\nobjectClass: person\n\n"
                        "dn: cn=w,ou=B,ou=A,o=Acme\nchangetype: add\nobjectClass: person\n\n"
                        "dn: cn=v,ou=B,ou=A,o=Acme\nchangetype: add\nobjectClass: person\n\n"
                        "dn: cn=z,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
                        "dn: cn=v,ou=B,ou=A,o=Acme\nchangetype: delete\n\n"
                        "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\n");
    testing::internal::CaptureStderr();
    StartOn(kLdifAcmeAxBy);
    // A removal looked up in the old B would find nothing and cause a warning, so silence shows
    // that each one was found.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"B"});
    EXPECT_EQ(ListNames(".B.A.Acme"), std::vector<std::string>{"w"});
    FreeContext();
}

// What another process appended between two removals is applied before the second.
TEST_F(ClientPersistenceTest, ARemovalByAnotherProcessIsTakenBeforeTheNextRemoval) {
    StartOn(kLdifAcmeAxBy);
    ASSERT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), 0);
    // The last record ends with its line break but without the blank line that separates it from a
    // following one.
    std::string journal = workstation.ReadFile("tree.journal.ldif") +
                          "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n";  // no blank line
    workstation.AddFile("tree.journal.ldif", journal);
    // The removal reads what was added to the journal before it looks for x, and so finds x
    // already gone.
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrNoSuchEntry);
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"B"});
    ASSERT_EQ(ClientRemoveObject(context, ".B.A.Acme"), 0);
    // A line break is put in first to make the missing blank line. Without it, the new DN would be
    // read as part of the record for x.
    EXPECT_EQ(workstation.ReadFile("tree.journal.ldif"),
              journal + "\ndn: ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
    FreeContext();
}

// The removals of others are taken into the tree as they are: a listing position taken
// before still leads on to the next object left.
TEST_F(ClientPersistenceTest, AListingGoesOnWhereItStoodAfterTheRemovalsOfOthers) {
    std::string entries = OuEntry("ou=A,o=Acme", "A");
    for (const char* cn : {"a", "b", "c", "d"}) {
        entries += UserEntry(std::string("cn=") + cn + ",ou=A,o=Acme", cn);
    }
    workstation.AddFile("tree.ldif", AcmeLdif(entries));
    // The store is used directly, as the test needs a callback that stops a listing halfway and
    // the position it leaves.
    TMemoryStore store(workstation.Folder() + "/tree.ldif", std::nullopt, {});
    ASSERT_EQ(store.Load(), 0);
    // Names are given leaf first. The empty first part of each pair leaves the attribute type out.
    const TDottedName a = {{"", "A"}, {"", "Acme"}};
    std::vector<std::string> listed;
    // Accepts one object and refuses the next, so that the listing stops there and leaves a
    // position in next.
    auto takeOne = [&](const TStoreObject& object) {
        if (!listed.empty()) {
            return false;
        }
        listed.emplace_back(object.value);
        return true;
    };
    TIterationHandle next = kNoIteration;
    ASSERT_EQ(store.ListChildren(a, 0, takeOne, next), 0);
    ASSERT_EQ(listed, std::vector<std::string>{"a"});
    // Another process removes a and b, the object the listing goes on from.
    workstation.AddFile("tree.journal.ldif",
                        "dn: cn=a,ou=A,o=Acme\nchangetype: delete\n\n"
                        "dn: cn=b,ou=A,o=Acme\nchangetype: delete\n\n");
    // Removing d makes the store read the two new records, so a, b and d are all gone before the
    // listing goes on.
    ASSERT_EQ(store.RemoveNow({{"", "d"}, {"", "A"}, {"", "Acme"}}), 0);
    EXPECT_EQ(store.RemoveNow({{"", "b"}, {"", "A"}, {"", "Acme"}}), kErrNoSuchEntry);
    listed.clear();
    auto takeAll = [&](const TStoreObject& object) {
        listed.emplace_back(object.value);
        return true;
    };
    // The position is passed in and overwritten in the same call. It pointed at b, which is gone,
    // so the listing continues with c.
    ASSERT_EQ(store.ListChildren(a, next, takeAll, next), 0);
    EXPECT_EQ(listed, std::vector<std::string>{"c"});
    // The listing has reached its end, so no position is left to go on from.
    EXPECT_EQ(next, kNoIteration);
}

TEST_F(ClientPersistenceTest, AJournalThatCannotBeWrittenRefusesTheRemoval) {
    StartOn(kLdifAcmeAxBy);
    // The directory is made after the start, so the start finds no journal and only the removal
    // meets it.
    std::filesystem::create_directory(workstation.Folder() + "/tree.journal.ldif");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrStoreFailure);
    testing::internal::GetCapturedStderr();
    // x is still listed: a removal that cannot be recorded is not made in memory either.
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
    FreeContext();
    // The directory is empty, so a plain remove is enough to take it away.
    std::filesystem::remove(workstation.Folder() + "/tree.journal.ldif");
}

}  // namespace
