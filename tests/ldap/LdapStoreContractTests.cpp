// The store contract, run against the LDAP store on a private slapd and on a private 389
// Directory Server, with pages of two so that every listing of more than two children takes
// several pages. One server of each kind serves its whole suite, as a server takes far
// longer to start than a case to run; each case adds a tree of its own below an entry of its
// own, so that no case sees another's changes.

#include <sys/stat.h>

#include <memory>

#include "TDs389Server.h"
#include "TSlapdServer.h"
#include "TStoreContractTest.h"
#include "TWorkstationFixture.h"
#include "ldap/TLdapStore.h"

namespace {

constexpr const char* kSuffix = "o=Contract";

template <typename TServer, bool checksRemovals>
class TLdapStoreMaker {
public:
    // Whether the server honours the No-Op control.
    static constexpr bool kChecksRemovals = checksRemovals;

    static void StartSuite() {
        server = std::make_unique<TServer>(
            kSuffix, std::string("dn: ") + kSuffix + "\nobjectClass: organization\no: Contract\n");
    }
    static void StopSuite() { server.reset(); }

    TLdapStoreMaker() : caseName("Case" + std::to_string(++cases)) {}

    std::string BaseDn() { return "ou=" + caseName + "," + kSuffix; }

    void Open(const std::string& ldif, const TDottedName&, const TDottedName& context) {
        ASSERT_TRUE(server && server->Started());
        std::string base =
            "dn: " + BaseDn() + "\nobjectClass: organizationalUnit\nou: " + caseName + "\n\n";
        TProcessResult added = server->Add(base + ldif);
        ASSERT_EQ(added.status, 0) << added.err;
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
    std::string User() { return "CN=Admin.O=Contract"; }  // the server's root DN

private:
    static inline std::unique_ptr<TServer> server;
    static inline int cases = 0;
    std::string caseName;
    TWorkstationFixture folder;
    TDottedName context;
    std::unique_ptr<TLdapStore> store;
};

using TSlapdMaker = TLdapStoreMaker<TSlapdServer, true>;
using TDs389Maker = TLdapStoreMaker<TDs389Server, false>;
INSTANTIATE_TYPED_TEST_SUITE_P(SlapdContract, TStoreContractTest, TSlapdMaker);
INSTANTIATE_TYPED_TEST_SUITE_P(Ds389Contract, TStoreContractTest, TDs389Maker);

}  // namespace
