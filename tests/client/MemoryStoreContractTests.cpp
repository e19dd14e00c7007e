// The store contract, run against the built-in memory store.

#include <memory>

#include "TStoreContractTest.h"
#include "TWorkstationFixture.h"
#include "memory/TMemoryStore.h"

namespace {

class TMemoryStoreMaker {
public:
    void Open(const std::string& ldif, const TDottedName& user, const TDottedName& context) {
        folder.AddFile("tree.ldif", ldif);
        this->user = user;
        this->context = context;
        Reopen();
    }

    void Reopen() {
        store.reset();
        store = std::make_unique<TMemoryStore>(folder.Folder() + "/tree.ldif", user, context);
        ASSERT_EQ(store->Load(), 0);
    }

    TDirectoryStore& Store() { return *store; }

private:
    TWorkstationFixture folder;
    TDottedName user;
    TDottedName context;
    std::unique_ptr<TMemoryStore> store;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, TStoreContractTest, TMemoryStoreMaker);

}  // namespace
