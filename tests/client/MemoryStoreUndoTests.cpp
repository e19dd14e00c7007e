// The built-in store's removal that keeps its entry, its addition and its check: records read
// back from the file as loaded, additions kept in the journal, refusals that change nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NTypes.h"
#include "TWorkstationFixture.h"
#include "TestNames.h"
#include "memory/TMemoryStore.h"

namespace {

// The first record carries the version line; a value is base64 (a password hash), one is
// UTF-8 and the server's own attributes are there, as in an export.
const std::string kLdif =
    "version: 1\n"
    "dn: o=Acme\nobjectClass: organization\no: Acme\n\n"
    "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n"
    "entryUUID: 4b1d2c3e-0000-0000-0000-000000000001\ncreateTimestamp: 20260101000000Z\n\n"
    "# a comment between records\n"
    "dn: cn=pw,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: pw\nsn: P\n"
    "userPassword:: e1NTSEF9YWJjZGVmZ2g=\ndescription:: w6l0w6k=\n\n";

// libldap writes a password in base64 whatever its text.
const std::string kPwEntry =
    "dn: cn=pw,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: pw\nsn: P\n"
    "userPassword:: e1NTSEF9YWJjZGVmZ2g=\ndescription:: w6l0w6k=\n";
const std::string kAEntry = "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n";

const TDottedName kPw = Name({{"CN", "pw"}, {"OU", "A"}, {"O", "Acme"}});
const TDottedName kA = Name({{"OU", "A"}, {"O", "Acme"}});

class MemoryStoreUndo : public ::testing::Test {
protected:
    void SetUp() override {
        folder.AddFile("tree.ldif", kLdif);
        Reopen();
    }

    void Reopen() {
        store = std::make_unique<TMemoryStore>(folder.Folder() + "/tree.ldif", std::nullopt,
                                               TDottedName{});
        ASSERT_EQ(store->Load(), 0);
    }

    bool Exists(const TDottedName& name) {
        TDottedName canonical;
        bool container = false;
        return store->Find(name, canonical, container) == 0;
    }

    TWorkstationFixture folder;
    std::unique_ptr<TMemoryStore> store;
};

TEST_F(MemoryStoreUndo, ARemovedEntryComesBackWholeAndKeepsItsRecordThroughTheJournal) {
    std::string entry;
    ASSERT_EQ(store->RemoveNow(kPw, &entry), 0);
    EXPECT_EQ(entry, kPwEntry);
    std::string a;
    ASSERT_EQ(store->RemoveNow(kA, &a), 0);
    EXPECT_EQ(a, kAEntry);  // no version line, no operational attributes
    EXPECT_FALSE(Exists(kA));

    ASSERT_EQ(store->AddEntry(a), 0);
    ASSERT_EQ(store->AddEntry(entry), 0);
    EXPECT_TRUE(Exists(kPw));
    // A new process replays the additions, and the entry's record is the journal's now.
    Reopen();
    ASSERT_TRUE(Exists(kPw));
    std::string again;
    ASSERT_EQ(store->RemoveNow(kPw, &again), 0);
    EXPECT_EQ(again, kPwEntry);
    // The same store reads back a record it appended itself, too.
    ASSERT_EQ(store->AddEntry(again), 0);
    ASSERT_EQ(store->RemoveNow(kPw, &again), 0);
    EXPECT_EQ(again, kPwEntry);
}

// Records are read back a stretch of the file at a time: each entry must still be its own,
// whether the removals follow the file, go back in it, or take a record longer than a read.
TEST_F(MemoryStoreUndo, EntriesReadBackInAnyOrderAreTheirOwn) {
    std::string ldif = "dn: o=Acme\nobjectClass: organization\n\n";
    std::vector<std::pair<TDottedName, std::string>> entries;
    for (int i = 0; i < 4000; ++i) {
        std::string cn = "u" + std::to_string(i);
        std::string description(i == 2500 ? 300000 : 40 + i % 50, static_cast<char>('a' + i % 26));
        std::string entry = "dn: cn=" + cn + ",o=Acme\nobjectClass: person\ncn: " + cn +
                            "\ndescription: " + description + "\n";
        ldif += entry + "\n";
        entries.emplace_back(Name({{"CN", cn.c_str()}, {"O", "Acme"}}), entry);
    }
    folder.AddFile("tree.ldif", ldif);
    Reopen();
    // The first half forward, then the rest from the end back.
    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size() / 2; ++i) {
        order.push_back(i);
    }
    for (size_t i = entries.size(); i-- > entries.size() / 2;) {
        order.push_back(i);
    }
    for (size_t i : order) {
        std::string entry;
        ASSERT_EQ(store->RemoveNow(entries[i].first, &entry), 0) << i;
        ASSERT_EQ(entry, entries[i].second) << i;
    }
}

TEST_F(MemoryStoreUndo, AnAdditionThatCannotBeMadeLeavesTreeAndJournalAsTheyWere) {
    struct TCase {
        std::string entry;
        TNWCode code;
    };
    const TCase cases[] = {
        {kAEntry + "description: other\n", kErrEntryExists},
        {"dn: cn=n,ou=Gone,o=Acme\nobjectClass: person\ncn: n\n", kErrNoSuchEntry},
        {"objectClass: person\n", kErrBadName},
        {"dn: cn=n,ou=A,o=Acme\ncn: n\n", kErrBadName},  // no class
        {"dn: cn=n,ou=A,o=Acme\nobjectClass: person\ncn:< file:///etc/passwd\n", kErrBadName},
        {"dn: cn=n,ou=A,o=Acme\nobjectClass: person\nbad type!: n\n", kErrBadName},
        {"dn:: Y249/24sb3U9QSxvPUFjbWU=\nobjectClass: person\n", kErrBadName},  // not UTF-8
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(store->AddEntry(c.entry), c.code) << c.entry;
    }
    EXPECT_EQ(folder.ReadFile("tree.journal.ldif"), "");
    std::string entry;
    ASSERT_EQ(store->RemoveNow(kPw, &entry), 0);
    ASSERT_EQ(store->RemoveNow(kA, &entry), 0);
    EXPECT_EQ(entry, kAEntry);  // the refused addition did not touch it
}

TEST_F(MemoryStoreUndo, AnLdifFileChangedSinceItWasLoadedIsNotReadBack) {
    folder.AddFile("tree.ldif", kLdif + "\n");
    std::string entry = "left";
    EXPECT_EQ(store->RemoveNow(kPw, &entry), kErrStoreFailure);
    EXPECT_EQ(entry, "");
    EXPECT_TRUE(Exists(kPw));
    EXPECT_EQ(folder.ReadFile("tree.journal.ldif"), "");
}

TEST_F(MemoryStoreUndo, ACheckAnswersWhatARemovalWouldMeetAndRemovesNothing) {
    EXPECT_EQ(store->CheckRemove(kA), 0);  // its objects do not count
    EXPECT_EQ(store->CheckRemove(Name({{"OU", "Gone"}, {"O", "Acme"}})), kErrNoSuchEntry);
    EXPECT_EQ(store->CheckRemove(TDottedName{}), kErrNoAccess);
    EXPECT_TRUE(Exists(kPw));
    EXPECT_TRUE(Exists(kA));
}

}  // namespace
