// The window on a tree bound with the user's Kerberos ticket: the user it shows is the
// server's answer to "who am I". A binary of its own: the Kerberos settings go into this
// process's environment, where the window's client reads them, so no other test sees them.

#include <stdlib.h>

#include <memory>

#include "LdapTestSupport.h"
#include "TKerberosLab.h"
#include "TMainFormTest.h"

namespace {

using TLines = std::vector<std::string>;

class TKerberosWindowTest : public TMainFormTest {
protected:
    void SetUp() override {
        if (std::string missing = TKerberosLab::Missing(); !missing.empty()) {
            GTEST_SKIP() << "needs " << missing << ", which scripts/install-deps installs";
        }
        TMainFormTest::SetUp();
        lab = std::make_unique<TKerberosLab>();
        ASSERT_TRUE(lab->Started());
    }

    void TearDown() override {
        for (const std::string& variable : names) {
            unsetenv(variable.c_str());
        }
        TMainFormTest::TearDown();
        lab.reset();
    }

    // The window on a server that maps the ticket's user to cn=user,o=Lab or maps none.
    void OpenOn(bool mapped) {
        std::string uri = lab->StartSlapd(LabLdif(OuEntry("ou=A,o=Lab", "A")), mapped);
        ASSERT_FALSE(uri.empty());
        for (const std::string& variable : lab->Environment(lab->Kinit("alice"))) {
            size_t equals = variable.find('=');
            names.push_back(variable.substr(0, equals));
            setenv(names.back().c_str(), variable.substr(equals + 1).c_str(), 1);
        }
        WriteLdapWorkstation(station, uri, "", "", R"(, "sasl": "GSSAPI")");
        Open();
    }

    std::unique_ptr<TKerberosLab> lab;
    TLines names;
};

}  // namespace

TEST_F(TKerberosWindowTest, TheWindowShowsTheEntryTheServerMapsTheTicketTo) {
    OpenOn(true);
    // slapd answers with the mapping's DN in its normalised form, cn=user,o=lab.
    EXPECT_EQ(Text("EditMyName"), "user.lab");
    Browse({"Lab"});
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "A"}));
}

// The SASL identity as the server gives it back: uid=alice,cn=gssapi,cn=auth.
TEST_F(TKerberosWindowTest, WithoutAMappingTheWindowShowsTheSaslIdentity) {
    OpenOn(false);
    EXPECT_EQ(Text("EditMyName"), "alice.gssapi.auth");
}
