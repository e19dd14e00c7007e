// The built-in store's removals in flight, made a batch at a time: each answered as it would
// be alone, and the journal holding exactly the removals made, or none of them when it cannot
// take the batch.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "NTypes.h"
#include "TWorkstationFixture.h"
#include "TestNames.h"
#include "memory/TMemoryStore.h"

namespace {

const TDottedName kX = Name({{"CN", "x"}, {"OU", "A"}, {"O", "Acme"}});
const TDottedName kB = Name({{"OU", "B"}, {"OU", "A"}, {"O", "Acme"}});
const TDottedName kY = Name({{"CN", "y"}, {"OU", "B"}, {"OU", "A"}, {"O", "Acme"}});
const std::string kYEntry = "dn: cn=y,ou=B,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: y\nsn: y\n";

struct TSent {
    TDottedName name;
    bool keepEntry;
};

class MemoryStoreBatch : public ::testing::Test {
protected:
    void SetUp() override {
        folder.AddFile("acme.ldif", kLdifAcmeAxBy);
        store = std::make_unique<TMemoryStore>(folder.Folder() + "/acme.ldif", std::nullopt,
                                               TDottedName{});
        ASSERT_EQ(store->Load(), 0);
    }

    // Sends each, then takes every answer: in the order sent, since one batch makes them.
    std::vector<TRemovalAnswer> SendAll(const std::vector<TSent>& sent) {
        uint64_t ticket = 1;
        for (const TSent& removal : sent) {
            EXPECT_EQ(store->SendRemoval({&removal.name, removal.keepEntry, ticket++}), 0);
        }
        std::vector<TRemovalAnswer> answers;
        TRemovalAnswer answer;
        while (store->TakeAnswer(answer, 0) == 1) {
            answers.push_back(answer);
        }
        return answers;
    }

    bool Exists(const TDottedName& name) {
        TDottedName canonical;
        bool container = false;
        return store->Find(name, canonical, container) == 0;
    }

    TWorkstationFixture folder;
    std::unique_ptr<TMemoryStore> store;
};

}  // namespace

// x read for the undo file and sent keeping it, x again, B before y (which it still holds),
// y without its read: the answers of one removal at a time, and a journal of x and y alone.
TEST_F(MemoryStoreBatch, EachRemovalOfABatchIsAnsweredAsAloneAndOnlyTheMadeAreInTheJournal) {
    std::string entry;
    ASSERT_EQ(store->ReadEntryRecord(kX, entry, nullptr), 0);
    std::vector<TRemovalAnswer> answers =
        SendAll({{kX, true}, {kX, false}, {kB, false}, {kY, true}});
    ASSERT_EQ(answers.size(), 4u);
    struct TExpected {
        uint64_t ticket;
        TNWCode code;
        std::string entry;  // handed back only for the entry whose record was not read
    };
    const TExpected expected[] = {
        {1, 0, ""}, {2, kErrNoSuchEntry, ""}, {3, kErrContainerNotEmpty, ""}, {4, 0, kYEntry}};
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].ticket, expected[i].ticket);
        EXPECT_EQ(answers[i].code, expected[i].code);
        EXPECT_EQ(answers[i].entry, expected[i].entry);
    }
    EXPECT_FALSE(Exists(kX));
    EXPECT_FALSE(Exists(kY));
    EXPECT_TRUE(Exists(kB));
    EXPECT_EQ(folder.ReadFile("acme.journal.ldif"),
              "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
}

// A write cut short by the file-size limit: every removal of the batch fails, the journal is
// cut back and the tree keeps them all, so that they can be made once the journal takes them.
TEST_F(MemoryStoreBatch, AJournalThatCannotTakeTheBatchFailsItWholeAndChangesNothing) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 30;  // less than the first record
    setrlimit(RLIMIT_FSIZE, &small);
    std::vector<TRemovalAnswer> failed = SendAll({{kX, false}, {kY, false}});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].code, kErrStoreFailure);
    EXPECT_EQ(failed[1].code, kErrStoreFailure);
    EXPECT_TRUE(Exists(kX));
    EXPECT_TRUE(Exists(kY));
    EXPECT_EQ(folder.ReadFile("acme.journal.ldif"), "");

    std::vector<TRemovalAnswer> made = SendAll({{kX, false}, {kY, false}});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].code, 0);
    EXPECT_EQ(made[1].code, 0);
    EXPECT_EQ(folder.ReadFile("acme.journal.ldif"),
              "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\n"
              "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n");
}

// The store keeps the entry it last found, for the read and the removal that name it next.
// Another process removing that entry, and adding one of the same name back, must be seen:
// the read gives the entry added back, and a removal of an entry gone answers that it is gone.
TEST_F(MemoryStoreBatch, AnEntryFoundAndThenChangedByAnotherProcessIsLookedForAgain) {
    const std::string kBack =
        "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\ndescription: back\n";
    struct TCase {
        const char* what;
        bool addedBack;
        TNWCode read;
        TNWCode removal;
    };
    for (const TCase& test : {TCase{"removed", false, kErrNoSuchEntry, kErrNoSuchEntry},
                              TCase{"removed and added back", true, 0, 0}}) {
        SCOPED_TRACE(test.what);
        folder.AddFile("acme.journal.ldif", "");  // the case before made its removals
        SetUp();
        TMemoryStore other(folder.Folder() + "/acme.ldif", std::nullopt, TDottedName{});
        ASSERT_EQ(other.Load(), 0);
        ASSERT_TRUE(Exists(kX));  // found, as the client finds a name before using it
        ASSERT_EQ(other.RemoveNow(kX), 0);
        if (test.addedBack) {
            ASSERT_EQ(other.AddEntry(kBack), 0);
        }
        std::string entry;
        EXPECT_EQ(store->ReadEntryRecord(kX, entry, nullptr), test.read);
        EXPECT_EQ(entry.find("description: back") != std::string::npos, test.addedBack);

        ASSERT_TRUE(Exists(kY));
        ASSERT_EQ(other.RemoveNow(kY), 0);
        std::vector<TRemovalAnswer> answers = SendAll({{kX, false}, {kY, false}});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].code, test.removal);
        EXPECT_EQ(answers[1].code, kErrNoSuchEntry);
        EXPECT_FALSE(Exists(kX));
        EXPECT_FALSE(Exists(kY));
    }
}

// The same when the store finds the entry itself, as the client has it do for a deletion: a
// read whose find is older than what others appended is looked for again by its name, and so
// is a removal whose entry others changed before its batch.
TEST_F(MemoryStoreBatch, AnEntryTheStoreFoundItselfIsLookedForAgainAfterAnotherProcess) {
    const std::string kXBack =
        "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\ndescription: back\n";
    const std::string kYBack = kYEntry + "description: back\n";
    const TDottedName kTypelessX = Name({{"", "x"}, {"", "A"}, {"", "Acme"}});
    for (bool addedBack : {false, true}) {
        SCOPED_TRACE(addedBack ? "removed and added back" : "removed");
        folder.AddFile("acme.journal.ldif", "");
        SetUp();
        TMemoryStore other(folder.Folder() + "/acme.ldif", std::nullopt, TDottedName{});
        ASSERT_EQ(other.Load(), 0);
        ASSERT_EQ(other.RemoveNow(kX), 0);
        if (addedBack) {
            ASSERT_EQ(other.AddEntry(kXBack), 0);
        }
        std::string entry;
        uint64_t mark = 0;
        EXPECT_EQ(store->ReadEntryRecord(kTypelessX, entry, &mark),
                  addedBack ? 0 : kErrNoSuchEntry);
        EXPECT_EQ(entry.find("description: back") != std::string::npos, addedBack);

        ASSERT_EQ(store->SendRemoval({&kY, true, 1, 0, true}), 0);
        ASSERT_EQ(other.RemoveNow(kY), 0);
        if (addedBack) {
            ASSERT_EQ(other.AddEntry(kYBack), 0);
        }
        EXPECT_EQ(store->SendRemoval({&kTypelessX, false, 2, 0, true}),
                  addedBack ? 0 : kErrNoSuchEntry);
        std::vector<TRemovalAnswer> answers;
        TRemovalAnswer answer;
        while (store->TakeAnswer(answer, 0) == 1) {
            answers.push_back(answer);
        }
        ASSERT_EQ(answers.size(), addedBack ? 2u : 1u);
        EXPECT_EQ(answers[0].code, addedBack ? 0 : kErrNoSuchEntry);
        // The entry added back was never read: its removal hands it out.
        EXPECT_EQ(answers[0].entry, addedBack ? kYBack : "");
        EXPECT_EQ(answers.back().code, addedBack ? 0 : kErrNoSuchEntry);
        EXPECT_FALSE(Exists(kX));
        EXPECT_FALSE(Exists(kY));
        // y's removal by the other process, and ours of the entry added back.
        std::string journal = folder.ReadFile("acme.journal.ldif");
        const std::string yRemoval = "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n";
        size_t first = journal.find(yRemoval);
        size_t second = journal.find(yRemoval, first + 1);
        EXPECT_NE(first, std::string::npos) << journal;
        EXPECT_EQ(second != std::string::npos, addedBack) << journal;
    }
}

// A mark sends the entry read, once, while the tree holds it; marks passed over send nothing.
// Then the caller names the object instead.
TEST_F(MemoryStoreBatch, AMarkSendsTheEntryReadOnceWhileTheTreeHoldsIt) {
    std::string entry;
    uint64_t markX = 0;
    uint64_t markY = 0;
    ASSERT_EQ(store->ReadEntryRecord(kX, entry, &markX), 0);
    ASSERT_EQ(store->ReadEntryRecord(kY, entry, &markY), 0);
    ASSERT_NE(markX, 0u);
    ASSERT_NE(markX, markY);
    EXPECT_EQ(store->SendRemoval({nullptr, true, 1, markY}), 0);
    EXPECT_EQ(store->SendRemoval({nullptr, true, 2, markY}), kErrNoSuchEntry);
    EXPECT_EQ(store->SendRemoval({nullptr, true, 3, markX}), kErrNoSuchEntry);
    TRemovalAnswer answer;
    ASSERT_EQ(store->TakeAnswer(answer, 0), 1);
    EXPECT_EQ(answer.ticket, 1u);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(store->TakeAnswer(answer, 0), -1);
    EXPECT_FALSE(Exists(kY));
    EXPECT_TRUE(Exists(kX));

    // Another process removes x after it was read: once the tree has taken that in, the mark
    // sends nothing.
    ASSERT_EQ(store->ReadEntryRecord(kX, entry, &markX), 0);
    TMemoryStore other(folder.Folder() + "/acme.ldif", std::nullopt, TDottedName{});
    ASSERT_EQ(other.Load(), 0);
    ASSERT_EQ(other.RemoveNow(kX), 0);
    ASSERT_EQ(store->SendRemoval({&kB, false, 4}), 0);
    ASSERT_EQ(store->TakeAnswer(answer, 0), 1);  // its batch takes in what the other did
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(store->SendRemoval({nullptr, true, 5, markX}), kErrNoSuchEntry);
    EXPECT_EQ(store->TakeAnswer(answer, 0), -1);
}

// A name is looked up from the container of the entry found before only where the rest of it
// names that container alone: a typeless level whose value a sibling shares is ambiguous
// however the name is looked up.
TEST(MemoryStoreFind, ANameInTheContainerFoundBeforeIsFoundAsFromTheTop) {
    TWorkstationFixture folder;
    folder.AddFile("acme.ldif", AcmeLdif("dn: ou=S,o=Acme\nobjectClass: organizationalUnit\n\n"
                                         "dn: cn=S,o=Acme\nobjectClass: inetOrgPerson\n\n"
                                         "dn: cn=x,ou=S,o=Acme\nobjectClass: inetOrgPerson\n\n"
                                         "dn: cn=y,ou=S,o=Acme\nobjectClass: inetOrgPerson\n"));
    TMemoryStore store(folder.Folder() + "/acme.ldif", std::nullopt, TDottedName{});
    ASSERT_EQ(store.Load(), 0);
    std::string entry;
    uint64_t mark = 0;
    ASSERT_EQ(store.ReadEntryRecord(Name({{"", "x"}, {"OU", "S"}, {"O", "Acme"}}), entry, &mark),
              0);
    const std::pair<TDottedName, TNWCode> cases[] = {
        {Name({{"", "y"}, {"", "S"}, {"", "Acme"}}), kErrNoSuchEntry},
        {Name({{"", "y"}, {"OU", "S"}}), kErrNoSuchEntry},
        {Name({{"", "y"}, {"OU", "S"}, {"O", "Acme"}, {"O", "Acme"}}), kErrNoSuchEntry},
        {Name({{"", "z"}, {"OU", "S"}, {"", "acme"}}), kErrNoSuchEntry},
        {Name({{"", "Y"}, {"OU", "s"}, {"", "ACME"}}), 0},
    };
    uint64_t ticket = 1;
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(FormatDottedName(name, false));
        EXPECT_EQ(store.SendRemoval({&name, false, ticket++, 0, true}), code);
        // The case before leaves the container found, for the next.
        ASSERT_EQ(
            store.ReadEntryRecord(Name({{"CN", "x"}, {"OU", "S"}, {"O", "Acme"}}), entry, &mark),
            0);
    }
}
