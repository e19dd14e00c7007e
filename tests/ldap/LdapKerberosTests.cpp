// treefell-cli binding with the user's Kerberos ticket (SASL GSSAPI) to private slapd servers
// of a private realm: browsing, deleting and restoring plain and over StartTLS, each fault of
// the credentials said in one line with nothing removed, a server that offers no encryption
// refused, and no password read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TKerberosLab.h"

using Strings = std::vector<std::string>;

namespace {

const std::string kLdif =
    LabLdif(OuEntry("ou=A,o=Lab", "A") + UserEntry("cn=x,ou=A,o=Lab", "x") +
            OuEntry("ou=B,ou=A,o=Lab", "B") + UserEntry("cn=y,ou=B,ou=A,o=Lab", "y"));

const Strings kSubtree = {"ou=A,o=Lab", "cn=x,ou=A,o=Lab", "ou=B,ou=A,o=Lab",
                          "cn=y,ou=B,ou=A,o=Lab"};

class TKerberosTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::string missing = TKerberosLab::Missing(); !missing.empty()) {
            GTEST_SKIP() << "needs " << missing << ", which scripts/install-deps installs";
        }
        lab = std::make_unique<TKerberosLab>();
        ASSERT_TRUE(lab->Started());
    }

    // The tree on `uri` with a Kerberos bind; `extra` is added to its "ldap" entry.
    void UseServer(const std::string& uri, const std::string& extra = "") {
        WriteLdapWorkstation(workstation, uri, "", "", R"(, "sasl": "GSSAPI")" + extra);
    }

    std::string StartTls() const {
        return R"(, "startTLS": true, "caFile": ")" + lab->CaFile() + "\"";
    }

    TProcessResult Cli(const std::string& cache, const Strings& args) const {
        return lab->Run(cache, TREEFELL_CLI, args);
    }

    TWorkstationFixture workstation;
    std::unique_ptr<TKerberosLab> lab;
};

}  // namespace

// Only cn=user,o=Lab may write on these servers: a deletion that goes through shows that the
// ticket's user was taken as the entry the server maps it to. The address names 127.0.0.1,
// which reverse-resolves to another name: a client that canonicalised would ask for a ticket
// of a service the KDC does not have.
TEST_F(TKerberosTest, TheCliBrowsesDeletesAndRestoresWithTheTicketPlainAndOverStartTls) {
    std::string uri = lab->StartSlapd(kLdif);
    ASSERT_FALSE(uri.empty());
    std::string cache = lab->Kinit("alice");
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "StartTLS" : "plain");
        UseServer(uri, tls ? StartTls() : "");
        TProcessResult trees = Cli(cache, {"trees"});
        EXPECT_EQ(trees.status, 0) << trees.err;
        EXPECT_EQ(Lines(trees.out), Strings{"LAB_TREE"});
        // In the server's order, which a restore changes.
        Strings listed = Lines(Cli(cache, {"list", ".A.Lab"}).out);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));

        TProcessResult deleted = Cli(cache, {"delete", "--yes", ".A.Lab"});
        ASSERT_EQ(deleted.status, 0) << deleted.err;
        EXPECT_EQ(Lines(deleted.out).back(), "Deleted .A.Lab");
        EXPECT_TRUE(lab->Dns(uri, "ou=A,o=Lab", "sub").empty());

        TProcessResult restored = Cli(cache, {"restore", UndoFileOf(deleted)});
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_EQ(lab->Dns(uri, "ou=A,o=Lab", "sub"), kSubtree);
    }
}

// A server that maps no entry to the principal leaves the SASL identity as the user, who may
// only read here.
TEST_F(TKerberosTest, WithoutAMappingTheSaslIdentityIsTheUser) {
    std::string uri = lab->StartSlapd(kLdif, false);
    ASSERT_FALSE(uri.empty());
    std::string cache = lab->Kinit("alice");
    UseServer(uri);
    EXPECT_EQ(Lines(Cli(cache, {"list", ".Lab"}).out),
              (Strings{"inetOrgPerson: user", "organizationalUnit: A"}));
    TProcessResult deleted = Cli(cache, {"delete", "--yes", ".B.A.Lab"});
    EXPECT_NE(deleted.out.find("Error deleting inetOrgPerson: y"), std::string::npos)
        << deleted.out << deleted.err;
    EXPECT_EQ(lab->Dns(uri, "ou=A,o=Lab", "sub"), kSubtree);
}

TEST_F(TKerberosTest, EachCredentialFaultGivesOneLineAndRemovesNothing) {
    std::string uri = lab->StartSlapd(kLdif);
    ASSERT_FALSE(uri.empty());
    // The shortest ticket first: it has run out by the time its case comes. Its life starts
    // before kinit returns, however long kinit took.
    std::string expired = lab->Kinit("alice", "2s");
    auto issued = std::chrono::steady_clock::now();
    std::string other = lab->Kinit("bob");
    std::string valid = lab->Kinit("alice");
    struct TCase {
        const char* what;
        std::string cache;
        std::string uri;
        const char* reason;
    };
    const TCase cases[] = {
        {"no credential cache", "FILE:" + lab->Folder() + "/none.cc", uri,
         ": no Kerberos credentials: run kinit"},
        {"a ticket of another realm", other, uri,
         ": the Kerberos ticket of bob@OTHER.TEST is for realm OTHER.TEST, which gives none for "
         "ldap/127.0.0.1@TREEFELL.TEST"},
        {"a server principal the KDC does not have", valid,
         "ldap://localhost:" + uri.substr(uri.rfind(':') + 1),
         ": the Kerberos service ldap/localhost is not in the KDC of TREEFELL.TEST"},
        {"an expired ticket", expired, uri,
         ": the Kerberos ticket of alice@TREEFELL.TEST expired at"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseServer(c.uri);
        if (std::string(c.what) == "an expired ticket") {
            // Two seconds of life and one of the realm's clock skew.
            std::this_thread::sleep_until(issued + std::chrono::seconds(4));
        }
        TProcessResult deleted = Cli(c.cache, {"delete", "--yes", ".A.Lab"});
        EXPECT_EQ(deleted.status, 2);
        EXPECT_EQ(deleted.out, "");
        Strings lines = Lines(deleted.err);
        ASSERT_EQ(lines.size(), 1u) << deleted.err;
        EXPECT_NE(lines[0].find(c.uri + c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(lab->Dns(uri, "ou=A,o=Lab", "sub"), kSubtree);
    }
}

// slapd offers at most integrity (strength 1): over plain ldap:// the session would not be
// encrypted, so the client refuses it; over StartTLS the link is protected and it binds.
TEST_F(TKerberosTest, AServerOfferingLessThanEncryptionIsRefusedUnlessTlsProtects) {
    std::string uri = lab->StartSlapd(kLdif, true, "sasl-secprops maxssf=1\n");
    ASSERT_FALSE(uri.empty());
    std::string cache = lab->Kinit("alice");
    UseServer(uri);
    TProcessResult plain = Cli(cache, {"list", ".Lab"});
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.out, "");
    Strings lines = Lines(plain.err);
    ASSERT_EQ(lines.size(), 1u) << plain.err;
    EXPECT_NE(lines[0].find(uri + ": the server offers Kerberos protection weaker than SASL "
                                  "strength 56 (encryption): not binding"),
              std::string::npos)
        << lines[0];

    UseServer(uri, StartTls());
    TProcessResult protectedLink = Cli(cache, {"list", ".Lab"});
    EXPECT_EQ(protectedLink.status, 0) << protectedLink.err;
    EXPECT_EQ(Lines(protectedLink.out), (Strings{"inetOrgPerson: user", "organizationalUnit: A"}));
}

// Every file the client opens, traced: the ticket comes from the credential cache, and no
// other file of the test's folders is read: neither the password file lying beside the
// workstation nor the user's keytab. (libkrb5 looks for a client keytab, which is not there.)
TEST_F(TKerberosTest, TheTicketIsReadFromTheCacheAndNoPasswordFileOrKeytab) {
    if (access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "needs /usr/bin/strace, which scripts/install-deps installs";
    }
    std::string uri = lab->StartSlapd(kLdif);
    ASSERT_FALSE(uri.empty());
    std::string cache = lab->Kinit("alice");
    UseServer(uri);
    workstation.AddFile("lab.pw", "usersecret\n");
    std::string trace = lab->Folder() + "/opened.trace";
    TProcessResult listed =
        lab->Run(cache, "/usr/bin/strace",
                 {"-f", "-qq", "-o", trace, "-e", "trace=open,openat,openat2", "-e",
                  "status=successful", TREEFELL_CLI, "list", ".Lab"},
                 // The leak check cannot work under a tracer: the other tests make it.
                 {WithSanitizerOption("ASAN_OPTIONS", "detect_leaks=0")});
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(Lines(listed.out), (Strings{"inetOrgPerson: user", "organizationalUnit: A"}));

    std::ifstream in(trace);
    std::string line;
    Strings opened;
    while (std::getline(in, line)) {
        size_t start = line.find('"');
        size_t end = start == std::string::npos ? start : line.find('"', start + 1);
        if (end != std::string::npos) {
            std::string path = line.substr(start + 1, end - start - 1);
            if (path.starts_with(lab->Folder()) || path.starts_with(workstation.Folder())) {
                opened.push_back(path);
            }
        }
    }
    std::string cacheFile = cache.substr(std::string("FILE:").size());
    EXPECT_NE(std::find(opened.begin(), opened.end(), cacheFile), opened.end());
    for (const std::string& path : opened) {
        EXPECT_TRUE(path == cacheFile || path == lab->Folder() + "/kdc/krb5.conf" ||
                    path == workstation.WorkstationPath())
            << path;
    }
}

// Refused before any connection: nothing would name the service's host, or the settings
// mix the Kerberos bind with a password.
TEST(Kerberos, AKerberosTreeWithoutAHostOrWithAPasswordIsRefused) {
    struct TCase {
        const char* uri;
        const char* ldap;
        const char* reason;
    };
    const TCase cases[] = {
        {"ldapi://%2Fnone", R"("sasl": "GSSAPI")",
         "\"GSSAPI\" needs an ldap:// or ldaps:// address that names the server's host"},
        {"ldap:///", R"("sasl": "GSSAPI")",
         "ldap:///: a Kerberos bind needs the server's host name in the uri"},
        {"ldap://127.0.0.1:9",
         R"("sasl": "GSSAPI", "bindDN": "cn=user,o=Lab", "passwordFile": "pw")",
         "has both \"bindDN\" and \"sasl\""},
        {"ldap://127.0.0.1:9", R"("sasl": "GSSAPI", "passwordFile": "pw")",
         "\"bindDN\" and \"passwordFile\" go together"},
        {"ldap://127.0.0.1:9", R"("sasl": "gssapi")",
         "is not \"EXTERNAL\" or \"GSSAPI\", the SASL mechanisms offered"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ldap);
        TWorkstationFixture workstation;
        WriteLdapWorkstation(workstation, c.uri, "", "", std::string(", ") + c.ldap);
        TProcessResult trees = RunCli({"trees"});
        EXPECT_EQ(trees.status, 2);
        Strings lines = Lines(trees.err);
        ASSERT_EQ(lines.size(), 1u) << trees.err;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}
