#pragma once
// What every directory store must do, whatever holds the directory. A store's test file
// instantiates the suite with a maker that has:
//   std::string BaseDn();        // where this test's tree goes: "" for the top of the tree,
//                                // or the DN of an entry of its own on a shared server
//   void Open(const std::string& ldif, const TDottedName& user, const TDottedName& context);
//   void Reopen();               // a new store on the same directory, as after a restart
//   TDirectoryStore& Store();
//   std::string User();          // the user the store logged in as, typed
//   static constexpr bool kChecksRemovals;  // whether CheckRemove can tell
// and, when its tests share a server, static StartSuite() and StopSuite() around the suite.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TDirectoryStore.h"

// O=Acme holding a user, two objects called Sales (an OU and a group), and OU=Sales holding
// five users and OU=East with a desk that holds an object although its class is a leaf's;
// every DN ends in `belowDn` (empty, or ",DN" of the entry the tree goes below).
std::string ContractLdif(const std::string& belowDn);

TDottedName Typeless(std::initializer_list<const char*> values);
TDottedName NameOfDn(const std::string& dn);  // a plain DN (no escapes), typed
std::string Text(const TDottedName& name);    // typed form

// The answers TakeAnswer handed out, by ticket, until it said none was outstanding.
using TAnswersByTicket = std::map<uint64_t, std::vector<TRemovalAnswer>>;

template <typename TMaker>
class TStoreContractTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if constexpr (requires { TMaker::StartSuite(); }) {
            TMaker::StartSuite();
        }
    }
    static void TearDownTestSuite() {
        if constexpr (requires { TMaker::StopSuite(); }) {
            TMaker::StopSuite();
        }
    }

    void SetUp() override {
        std::string baseDn = maker.BaseDn();
        base = baseDn.empty() ? TDottedName{} : NameOfDn(baseDn);
        maker.Open(ContractLdif(baseDn.empty() ? "" : "," + baseDn), Name({"Admin", "Acme"}),
                   Name({"East", "OU=Sales", "Acme"}));
    }

    TDirectoryStore& Store() { return maker.Store(); }

    // A name in this test's tree: `values` (typeless, or typed where given) then the base.
    TDottedName Name(std::initializer_list<const char*> values) const {
        TDottedName name = Typeless(values);
        name.insert(name.end(), base.begin(), base.end());
        return name;
    }
    // The typed form of a name in this test's tree.
    std::string Typed(const std::string& text) const {
        return base.empty() ? text : text + "." + Text(base);
    }

    bool Exists(const TDottedName& name) {
        TDottedName canonical;
        bool container = false;
        return Store().Find(name, canonical, container) == 0;
    }

    // The values of the children from `position` on, `limit` at most; `next` as the store
    // gives it.
    std::vector<std::string> List(const TDottedName& container, TIterationHandle position,
                                  size_t limit, TIterationHandle& next) {
        std::vector<std::string> values;
        EXPECT_EQ(Store().ListChildren(
                      container, position,
                      [&](const TStoreObject& object) {
                          if (values.size() == limit) {
                              return false;
                          }
                          values.emplace_back(object.value);
                          return true;
                      },
                      next),
                  0);
        return values;
    }

    std::vector<std::string> ListAll(const TDottedName& container) {
        TIterationHandle next = kNoIteration;
        auto values = List(container, 0, SIZE_MAX, next);
        EXPECT_EQ(next, kNoIteration);
        return values;
    }

    // The removals in flight go through these two alone, so that a change of how they are
    // sent or taken is made here.
    TNWCode Send(const TDottedName& name, bool keepEntry, uint64_t ticket) {
        return Store().SendRemoval(TRemovalRequest{&name, keepEntry, ticket});
    }
    int Take(TRemovalAnswer& answer) { return Store().TakeAnswer(answer, kWaitMilliseconds); }

    // Every answer until none is outstanding; a store that keeps still for much longer than a
    // server's operation bound has lost one, and one that answers on and on hands some twice.
    TAnswersByTicket TakeAll() {
        TAnswersByTicket answers;
        TRemovalAnswer answer;
        int taken = 0;
        for (int quiet = 0, count = 0;
             quiet < kQuietTakes && count < kMostAnswers && (taken = Take(answer)) != -1;) {
            if (taken == 1) {
                answers[answer.ticket].push_back(answer);
                ++count;
            } else {
                EXPECT_EQ(taken, 0);
                ++quiet;
            }
        }
        EXPECT_EQ(taken, -1) << "answers still outstanding";
        return answers;
    }

    static constexpr int kWaitMilliseconds = 1000;
    static constexpr int kQuietTakes = 60;
    static constexpr int kMostAnswers = 100;

    TMaker maker;
    TDottedName base;  // the entry this test's tree lies below; empty for the top
};

TYPED_TEST_SUITE_P(TStoreContractTest);

TYPED_TEST_P(TStoreContractTest, FindFillsInTypesAndIgnoresLetterCase) {
    TDottedName canonical;
    bool container = false;
    ASSERT_EQ(this->Store().Find({}, canonical, container), 0);
    EXPECT_EQ(Text(canonical), "[Root]");
    EXPECT_TRUE(container);
    struct TCase {
        TDottedName name;
        const char* canonical;
        bool container;
    };
    const TCase cases[] = {
        {this->Name({"acme"}), "O=Acme", true},
        {this->Name({"u1", "OU=SALES", "Acme"}), "CN=u1.OU=Sales.O=Acme", false},
        {this->Name({"Desk", "East", "OU=Sales", "Acme"}), "CN=Desk.OU=East.OU=Sales.O=Acme", true},
        {this->Name({"Empty", "Acme"}), "OU=Empty.O=Acme", true},
    };
    for (const auto& c : cases) {
        container = !c.container;
        ASSERT_EQ(this->Store().Find(c.name, canonical, container), 0) << c.canonical;
        EXPECT_EQ(Text(canonical), this->Typed(c.canonical));
        EXPECT_EQ(container, c.container) << c.canonical;
    }
}

TYPED_TEST_P(TStoreContractTest, NamesThatFitNoObjectOrSeveralAreNoEntry) {
    const TDottedName names[] = {
        this->Name({"Sales", "Acme"}),        // an OU and a group
        this->Name({"u1", "Sales", "Acme"}),  // below the ambiguous name
        this->Name({"nobody", "Acme"}),
        this->Name({"CN=Empty", "Acme"}),  // the type does not fit
        this->Name({"Acme", "Acme"}),
    };
    for (const auto& name : names) {
        TDottedName canonical;
        bool container = false;
        EXPECT_EQ(this->Store().Find(name, canonical, container), kErrNoSuchEntry) << Text(name);
    }
    EXPECT_TRUE(this->Exists(this->Name({"CN=Sales", "Acme"})));
}

TYPED_TEST_P(TStoreContractTest, ChildrenComeInLdifOrderFromAnyPosition) {
    TDottedName sales = this->Name({"OU=Sales", "Acme"});
    EXPECT_EQ(this->ListAll(sales),
              (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5", "East"}));
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(this->List(sales, 0, 2, next), (std::vector<std::string>{"u1", "u2"}));
    ASSERT_NE(next, kNoIteration);
    TIterationHandle after = kNoIteration;
    EXPECT_EQ(this->List(sales, next, 3, after), (std::vector<std::string>{"u3", "u4", "u5"}));
    EXPECT_EQ(this->List(sales, after, 5, after), (std::vector<std::string>{"East"}));
    EXPECT_EQ(after, kNoIteration);
    EXPECT_TRUE(this->ListAll(this->Name({"Empty", "Acme"})).empty());
    EXPECT_TRUE(this->ListAll(this->Name({"Admin", "Acme"})).empty());
    EXPECT_EQ(this->ListAll(this->base), std::vector<std::string>{"Acme"});
    EXPECT_EQ(this->Store().ListChildren(
                  this->Name({"Sales", "Acme"}), 0, [](const TStoreObject&) { return true; }, next),
              kErrNoSuchEntry);
}

TYPED_TEST_P(TStoreContractTest, PositionsStayRightWhileChildrenAreRemoved) {
    TDottedName sales = this->Name({"OU=Sales", "Acme"});
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(this->List(sales, 0, 2, next), (std::vector<std::string>{"u1", "u2"}));
    for (const char* gone : {"u1", "u2", "u4"}) {
        EXPECT_EQ(this->Store().RemoveNow(this->Name({gone, "OU=Sales", "Acme"})), 0) << gone;
    }
    TIterationHandle after = kNoIteration;
    EXPECT_EQ(this->List(sales, next, 10, after), (std::vector<std::string>{"u3", "u5", "East"}));
    EXPECT_EQ(after, kNoIteration);
}

TYPED_TEST_P(TStoreContractTest, RemoveRefusesWhatItMustNotRemove) {
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"East", "OU=Sales", "Acme"})),
              kErrContainerNotEmpty);
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"nobody", "Acme"})), kErrNoSuchEntry);
    EXPECT_EQ(this->Store().RemoveNow({}), kErrNoAccess);
    // A desk (a leaf's class) that held a drawer stays a container once emptied: a deletion
    // removes leaves in one pass and containers in the next, and the flag must not change
    // between them. Being a container does not keep it from being removed.
    TDottedName desk = this->Name({"Desk", "East", "OU=Sales", "Acme"});
    EXPECT_EQ(this->Store().RemoveNow(desk), kErrContainerNotEmpty);
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"drawer", "Desk", "East", "OU=Sales", "Acme"})),
              0);
    TDottedName canonical;
    bool container = false;
    ASSERT_EQ(this->Store().Find(desk, canonical, container), 0);
    EXPECT_TRUE(container);
    EXPECT_EQ(this->Store().RemoveNow(desk), 0);
    EXPECT_EQ(this->Store().RemoveNow(desk), kErrNoSuchEntry);
}

TYPED_TEST_P(TStoreContractTest, RemovalsLastBeyondARestart) {
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"u3", "OU=Sales", "Acme"})), 0);
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"Empty", "Acme"})), 0);
    this->maker.Reopen();
    EXPECT_EQ(this->ListAll(this->Name({"OU=Sales", "Acme"})),
              (std::vector<std::string>{"u1", "u2", "u4", "u5", "East"}));
    EXPECT_FALSE(this->Exists(this->Name({"Empty", "Acme"})));
}

TYPED_TEST_P(TStoreContractTest, UserAndDefaultContextAreFullNames) {
    TDottedName name;
    ASSERT_EQ(this->Store().CurrentUser(name), 0);
    EXPECT_EQ(Text(name), this->maker.User());
    ASSERT_EQ(this->Store().DefaultNameContext(name), 0);
    EXPECT_EQ(Text(name), this->Typed("OU=East.OU=Sales.O=Acme"));
}

// Removals sent before any answer is taken, and one more while they are out: each is
// answered once, under its own ticket, whatever order the answers come in. One that cannot
// be made is answered with its code, or refused at once with nothing sent.
TYPED_TEST_P(TStoreContractTest, EveryRemovalSentIsAnsweredOnceUnderItsTicket) {
    TRemovalAnswer answer;
    EXPECT_EQ(this->Take(answer), -1);  // none sent yet
    TDottedName u2 = this->Name({"u2", "OU=Sales", "Acme"});
    TDottedName drawer = this->Name({"drawer", "Desk", "East", "OU=Sales", "Acme"});
    std::map<uint64_t, std::string> read;
    ASSERT_EQ(this->Store().ReadEntryRecord(u2, read[3], nullptr), 0);
    ASSERT_EQ(this->Store().ReadEntryRecord(drawer, read[8], nullptr), 0);
    TDottedName gone = this->Name({"CN=u5", "OU=Sales", "Acme"});
    ASSERT_EQ(this->Store().RemoveNow(gone), 0);
    struct TCase {
        uint64_t ticket;
        TDottedName name;
        bool keepEntry;
        TNWCode code;
    };
    const TCase cases[] = {
        {907, this->Name({"u1", "OU=Sales", "Acme"}), false, 0},
        {3, u2, true, 0},
        {55, this->Name({"East", "OU=Sales", "Acme"}), false, kErrContainerNotEmpty},
        {12, gone, false, kErrNoSuchEntry},
        {8, drawer, true, 0},
        {40, this->Name({"Empty", "Acme"}), false, 0},  // sent once an answer is taken
    };
    std::map<uint64_t, TNWCode> refused;  // by ticket: what a send met at once
    TAnswersByTicket answers;
    for (const TCase& c : cases) {
        if (c.ticket == 40) {
            int taken = 0;
            for (int quiet = 0; quiet < this->kQuietTakes && (taken = this->Take(answer)) == 0;
                 ++quiet) {
            }
            ASSERT_EQ(taken, 1);
            answers[answer.ticket].push_back(answer);
        }
        if (TNWCode code = this->Send(c.name, c.keepEntry, c.ticket)) {
            refused[c.ticket] = code;
        }
    }
    for (auto& [ticket, taken] : this->TakeAll()) {
        answers[ticket].insert(answers[ticket].end(), taken.begin(), taken.end());
    }
    EXPECT_EQ(this->Take(answer), -1);
    for (const TCase& c : cases) {
        const std::vector<TRemovalAnswer>& got = answers[c.ticket];
        if (refused.count(c.ticket) != 0) {
            EXPECT_EQ(refused[c.ticket], c.code) << c.ticket;
            EXPECT_TRUE(got.empty()) << c.ticket << ": answered although nothing was sent";
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.ticket;
        EXPECT_EQ(got[0].code, c.code) << c.ticket;
        // Kept: the entry as it was removed where the store can tell, unchanged since it was
        // read; nothing otherwise.
        if (!c.keepEntry || got[0].code != 0) {
            EXPECT_EQ(got[0].entry, "") << c.ticket;
        } else if (!got[0].entry.empty()) {
            EXPECT_EQ(got[0].entry, read[c.ticket]) << c.ticket;
        }
    }
    EXPECT_EQ(answers.size(), std::size(cases)) << "an answer under a ticket never sent";
    EXPECT_EQ(this->ListAll(this->Name({"OU=Sales", "Acme"})),
              (std::vector<std::string>{"u3", "u4", "East"}));
    EXPECT_FALSE(this->Exists(drawer));
    EXPECT_FALSE(this->Exists(this->Name({"Empty", "Acme"})));
}

// What an undo file does: the record read before the removal adds the entry back as it was,
// once only, and only below a parent that is there.
TYPED_TEST_P(TStoreContractTest, ARecordReadAddsTheEntryBackAsItWas) {
    TDottedName desk = this->Name({"Desk", "East", "OU=Sales", "Acme"});
    TDottedName drawer = this->Name({"drawer", "Desk", "East", "OU=Sales", "Acme"});
    std::string deskRecord, drawerRecord;
    ASSERT_EQ(this->Store().ReadEntryRecord(desk, deskRecord, nullptr), 0);
    ASSERT_EQ(this->Store().ReadEntryRecord(drawer, drawerRecord, nullptr), 0);
    for (const std::string& record : {deskRecord, drawerRecord}) {
        EXPECT_EQ(record.rfind("dn: ", 0), 0u) << record;
        EXPECT_EQ(record.back(), '\n') << record;
        EXPECT_EQ(record.find("\n\n"), std::string::npos) << record;
    }
    EXPECT_NE(drawerRecord.find("\ncn: drawer\n"), std::string::npos) << drawerRecord;
    std::string none;
    EXPECT_EQ(this->Store().ReadEntryRecord(this->Name({"nobody", "Acme"}), none, nullptr),
              kErrNoSuchEntry);
    ASSERT_EQ(this->Store().RemoveNow(drawer), 0);
    ASSERT_EQ(this->Store().RemoveNow(desk), 0);

    EXPECT_EQ(this->Store().AddEntry(drawerRecord), kErrNoSuchEntry);  // its desk is gone
    EXPECT_FALSE(this->Exists(drawer));
    EXPECT_EQ(this->Store().AddEntry(deskRecord), 0);
    EXPECT_EQ(this->Store().AddEntry(drawerRecord), 0);
    // Once only: an entry that is there is left as it is.
    std::string changed = drawerRecord;
    changed.replace(changed.find("\nsn: d\n"), 7, "\nsn: other\n");
    EXPECT_EQ(this->Store().AddEntry(changed), kErrEntryExists);
    EXPECT_EQ(this->Store().AddEntry(deskRecord), kErrEntryExists);

    this->maker.Reopen();
    for (const auto& [name, record] : {std::pair{desk, deskRecord}, {drawer, drawerRecord}}) {
        std::string again;
        ASSERT_EQ(this->Store().ReadEntryRecord(name, again, nullptr), 0) << Text(name);
        EXPECT_EQ(again, record);
    }
    EXPECT_EQ(this->ListAll(this->Name({"East", "OU=Sales", "Acme"})),
              std::vector<std::string>{"Desk"});
    EXPECT_EQ(this->ListAll(desk), std::vector<std::string>{"drawer"});
    EXPECT_EQ(this->Store().RemoveNow(desk), kErrContainerNotEmpty);
}

// A checked removal says what the removal would meet and removes nothing. A container
// refused only for what it holds counts as allowed; a store that cannot tell without
// removing says so for every object it finds, and what it cannot find is still no entry.
TYPED_TEST_P(TStoreContractTest, ACheckedRemovalSaysWhatTheRemovalWouldMeetAndRemovesNothing) {
    const TNWCode allowed = TypeParam::kChecksRemovals ? 0 : kErrCheckUnsupported;
    struct TCase {
        TDottedName name;
        TNWCode code;
    };
    const TCase cases[] = {
        {this->Name({"u1", "OU=Sales", "Acme"}), allowed},
        {this->Name({"Empty", "Acme"}), allowed},
        {this->Name({"East", "OU=Sales", "Acme"}), allowed},
        {this->Name({"Desk", "East", "OU=Sales", "Acme"}), allowed},
        {this->Name({"nobody", "OU=Sales", "Acme"}), kErrNoSuchEntry},
        {this->Name({"Sales", "Acme"}), kErrNoSuchEntry},  // fits two objects
        {{}, kErrNoAccess},
    };
    // The second round asks again of a store that learnt in the first what it can tell.
    for (int round = 0; round < 2; ++round) {
        for (const TCase& c : cases) {
            EXPECT_EQ(this->Store().CheckRemove(c.name), c.code)
                << Text(c.name) << " round " << round;
        }
    }
    this->maker.Reopen();
    EXPECT_EQ(this->ListAll(this->Name({"OU=Sales", "Acme"})),
              (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5", "East"}));
    EXPECT_EQ(this->ListAll(this->Name({"Desk", "East", "OU=Sales", "Acme"})),
              std::vector<std::string>{"drawer"});
    EXPECT_TRUE(this->Exists(this->Name({"Empty", "Acme"})));
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"East", "OU=Sales", "Acme"})),
              kErrContainerNotEmpty);
    EXPECT_EQ(this->Store().RemoveNow(this->Name({"u1", "OU=Sales", "Acme"})), 0);
}

REGISTER_TYPED_TEST_SUITE_P(TStoreContractTest, FindFillsInTypesAndIgnoresLetterCase,
                            NamesThatFitNoObjectOrSeveralAreNoEntry,
                            ChildrenComeInLdifOrderFromAnyPosition,
                            PositionsStayRightWhileChildrenAreRemoved,
                            RemoveRefusesWhatItMustNotRemove, RemovalsLastBeyondARestart,
                            UserAndDefaultContextAreFullNames,
                            EveryRemovalSentIsAnsweredOnceUnderItsTicket,
                            ARecordReadAddsTheEntryBackAsItWas,
                            ACheckedRemovalSaysWhatTheRemovalWouldMeetAndRemovesNothing);
