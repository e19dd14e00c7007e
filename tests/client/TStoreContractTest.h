#pragma once
// What every directory store must do, whatever holds the directory. A store's test file
// instantiates the suite with a maker that has:
//   void Open(const std::string& ldif, const TDottedName& user, const TDottedName& context);
//   void Reopen();               // a new store on the same directory, as after a restart
//   TDirectoryStore& Store();

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TDirectoryStore.h"

// O=Acme holding a user, two objects called Sales (an OU and a group), and OU=Sales holding
// five users and OU=East with a desk that holds an object although its class is a leaf's.
extern const char* const kContractLdif;

TDottedName Typeless(std::initializer_list<const char*> values);
std::string Text(const TDottedName& name);  // typed form

template <typename TMaker>
class TStoreContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        maker.Open(kContractLdif, Typeless({"Admin", "Acme"}),
                   Typeless({"East", "OU=Sales", "Acme"}));
    }

    TDirectoryStore& Store() { return maker.Store(); }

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

    TMaker maker;
};

TYPED_TEST_SUITE_P(TStoreContractTest);

TYPED_TEST_P(TStoreContractTest, FindFillsInTypesAndIgnoresLetterCase) {
    struct TCase {
        TDottedName name;
        const char* canonical;
        bool container;
    };
    const TCase cases[] = {
        {{}, "[Root]", true},
        {Typeless({"acme"}), "O=Acme", true},
        {Typeless({"u1", "OU=SALES", "Acme"}), "CN=u1.OU=Sales.O=Acme", false},
        {Typeless({"Desk", "East", "OU=Sales", "Acme"}), "CN=Desk.OU=East.OU=Sales.O=Acme", true},
        {Typeless({"Empty", "Acme"}), "OU=Empty.O=Acme", true},
    };
    for (const auto& c : cases) {
        TDottedName canonical;
        bool container = !c.container;
        ASSERT_EQ(this->Store().Find(c.name, canonical, container), 0) << c.canonical;
        EXPECT_EQ(Text(canonical), c.canonical);
        EXPECT_EQ(container, c.container) << c.canonical;
    }
}

TYPED_TEST_P(TStoreContractTest, NamesThatFitNoObjectOrSeveralAreNoEntry) {
    const TDottedName names[] = {
        Typeless({"Sales", "Acme"}),        // an OU and a group
        Typeless({"u1", "Sales", "Acme"}),  // below the ambiguous name
        Typeless({"nobody", "Acme"}),      Typeless({"CN=Empty", "Acme"}),  // the type does not fit
        Typeless({"Acme", "Acme"}),
    };
    for (const auto& name : names) {
        TDottedName canonical;
        bool container = false;
        EXPECT_EQ(this->Store().Find(name, canonical, container), kErrNoSuchEntry) << Text(name);
    }
    TDottedName canonical;
    bool container = false;
    EXPECT_EQ(this->Store().Find(Typeless({"CN=Sales", "Acme"}), canonical, container), 0);
}

TYPED_TEST_P(TStoreContractTest, ChildrenComeInLdifOrderFromAnyPosition) {
    TDottedName sales = Typeless({"OU=Sales", "Acme"});
    EXPECT_EQ(this->ListAll(sales),
              (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5", "East"}));
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(this->List(sales, 0, 2, next), (std::vector<std::string>{"u1", "u2"}));
    ASSERT_NE(next, kNoIteration);
    TIterationHandle after = kNoIteration;
    EXPECT_EQ(this->List(sales, next, 3, after), (std::vector<std::string>{"u3", "u4", "u5"}));
    EXPECT_EQ(this->List(sales, after, 5, after), (std::vector<std::string>{"East"}));
    EXPECT_EQ(after, kNoIteration);
    EXPECT_TRUE(this->ListAll(Typeless({"Empty", "Acme"})).empty());
    EXPECT_TRUE(this->ListAll(Typeless({"Admin", "Acme"})).empty());
    EXPECT_EQ(this->ListAll({}), std::vector<std::string>{"Acme"});
    EXPECT_EQ(this->Store().ListChildren(
                  Typeless({"Sales", "Acme"}), 0, [](const TStoreObject&) { return true; }, next),
              kErrNoSuchEntry);
}

TYPED_TEST_P(TStoreContractTest, PositionsStayRightWhileChildrenAreRemoved) {
    TDottedName sales = Typeless({"OU=Sales", "Acme"});
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(this->List(sales, 0, 2, next), (std::vector<std::string>{"u1", "u2"}));
    for (const char* gone : {"u1", "u2", "u4"}) {
        EXPECT_EQ(this->Store().RemoveNow(Typeless({gone, "OU=Sales", "Acme"})), 0) << gone;
    }
    TIterationHandle after = kNoIteration;
    EXPECT_EQ(this->List(sales, next, 10, after), (std::vector<std::string>{"u3", "u5", "East"}));
    EXPECT_EQ(after, kNoIteration);
}

TYPED_TEST_P(TStoreContractTest, RemoveRefusesWhatItMustNotRemove) {
    EXPECT_EQ(this->Store().RemoveNow(Typeless({"East", "OU=Sales", "Acme"})),
              kErrContainerNotEmpty);
    EXPECT_EQ(this->Store().RemoveNow(Typeless({"nobody", "Acme"})), kErrNoSuchEntry);
    EXPECT_EQ(this->Store().RemoveNow({}), kErrNoAccess);
    // A desk (a leaf's class) that held a drawer stays a container once emptied: a deletion
    // removes leaves in one pass and containers in the next, and the flag must not change
    // between them. Being a container does not keep it from being removed.
    TDottedName desk = Typeless({"Desk", "East", "OU=Sales", "Acme"});
    EXPECT_EQ(this->Store().RemoveNow(desk), kErrContainerNotEmpty);
    EXPECT_EQ(this->Store().RemoveNow(Typeless({"drawer", "Desk", "East", "OU=Sales", "Acme"})), 0);
    TDottedName canonical;
    bool container = false;
    ASSERT_EQ(this->Store().Find(desk, canonical, container), 0);
    EXPECT_TRUE(container);
    EXPECT_EQ(this->Store().RemoveNow(desk), 0);
    EXPECT_EQ(this->Store().RemoveNow(desk), kErrNoSuchEntry);
}

TYPED_TEST_P(TStoreContractTest, RemovalsLastBeyondARestart) {
    EXPECT_EQ(this->Store().RemoveNow(Typeless({"u3", "OU=Sales", "Acme"})), 0);
    EXPECT_EQ(this->Store().RemoveNow(Typeless({"Empty", "Acme"})), 0);
    this->maker.Reopen();
    EXPECT_EQ(this->ListAll(Typeless({"OU=Sales", "Acme"})),
              (std::vector<std::string>{"u1", "u2", "u4", "u5", "East"}));
    TDottedName canonical;
    bool container = false;
    EXPECT_EQ(this->Store().Find(Typeless({"Empty", "Acme"}), canonical, container),
              kErrNoSuchEntry);
}

TYPED_TEST_P(TStoreContractTest, UserAndDefaultContextAreFullNames) {
    TDottedName name;
    ASSERT_EQ(this->Store().CurrentUser(name), 0);
    EXPECT_EQ(Text(name), "CN=Admin.O=Acme");
    ASSERT_EQ(this->Store().DefaultNameContext(name), 0);
    EXPECT_EQ(Text(name), "OU=East.OU=Sales.O=Acme");
}

REGISTER_TYPED_TEST_SUITE_P(TStoreContractTest, FindFillsInTypesAndIgnoresLetterCase,
                            NamesThatFitNoObjectOrSeveralAreNoEntry,
                            ChildrenComeInLdifOrderFromAnyPosition,
                            PositionsStayRightWhileChildrenAreRemoved,
                            RemoveRefusesWhatItMustNotRemove, RemovalsLastBeyondARestart,
                            UserAndDefaultContextAreFullNames);
