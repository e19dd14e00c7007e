// The store contract, run against the built-in memory store.

#include <memory>

#include "TStoreContractTest.h"
#include "TWorkstationFixture.h"
#include "memory/TMemoryStore.h"

namespace {

// Gives the shared store suite its memory-backed subject. Open writes the LDIF file and keeps the
// names, then Reopen builds and loads a store from them, so Open must come before Store or Reopen.
class TMemoryStoreMaker {
public:
    static constexpr bool kChecksRemovals = true;

    std::string BaseDn() { return std::string(); }

    void Open(const std::string& ldif, const TDottedName& user, const TDottedName& context) {
        folder.AddFile("tree.ldif", ldif);
        this->user = user;
        this->context = context;
        Reopen();
    }

    void Reopen() {
        // The old store is destroyed before its successor is built, so the two never overlap;
        // references from Store() end here.
        store.reset();
        store = std::make_unique<TMemoryStore>(folder.Folder() + "/tree.ldif", user, context);
        ASSERT_EQ(store->Load(), 0);
    }

    TDirectoryStore& Store() { return *store; }
    std::string User() { return "CN=Admin.O=Acme"; }  // Open's user, types filled in

private:
    TWorkstationFixture folder;
    TDottedName user;
    TDottedName context;
    std::unique_ptr<TMemoryStore> store;
};

INSTANTIATE_TYPED_TEST_SUITE_P(MemoryContract, TStoreContractTest, TMemoryStoreMaker);

}  // namespace
