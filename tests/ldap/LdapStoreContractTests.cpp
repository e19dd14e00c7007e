// The store contract, run against the LDAP store on a private slapd and on a private 389
// Directory Server, with pages of two so that every listing of more than two children takes
// several pages.

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "TDs389Server.h"
#include "TSlapdServer.h"
#include "TStoreContractTest.h"
#include "TWorkstationFixture.h"
#include "ldap/TLdapStore.h"

namespace {

template <typename TServer>
class TLdapStoreMaker {
public:
    void Open(const std::string& ldif, const TDottedName&, const TDottedName& context) {
        server = std::make_unique<TServer>("o=Acme", ldif);
        ASSERT_TRUE(server->Started());
        folder.AddFile("admin.secret", "secret\n");
        chmod((folder.Folder() + "/admin.secret").c_str(), 0600);
        this->context = context;
        Reopen();
    }

    void Reopen() {
        TLdapConfig config;
        config.uri = server->Uri();
        config.bindDN = server->RootDn();
        config.passwordFile = folder.Folder() + "/admin.secret";
        config.pageSize = 2;
        store = std::make_unique<TLdapStore>(config, context);
        ASSERT_EQ(store->Open(), 0);
    }

    TDirectoryStore& Store() { return *store; }

private:
    TWorkstationFixture folder;
    std::unique_ptr<TServer> server;
    TDottedName context;
    std::unique_ptr<TLdapStore> store;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Ldap, TStoreContractTest, TLdapStoreMaker<TSlapdServer>);
INSTANTIATE_TYPED_TEST_SUITE_P(Ds389, TStoreContractTest, TLdapStoreMaker<TDs389Server>);

}  // namespace
