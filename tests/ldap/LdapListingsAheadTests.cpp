// Listings asked ahead of a deletion's walk: a container that the first bound on entries cut
// short is asked for again with the larger one and handed out whole, one beyond that is left
// for the walk to list page by page, and what is asked keeps to the bound on entries in all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "LdapTestSupport.h"
#include "ldap/LdapFree.h"
#include "ldap/LdapResults.h"
#include "ldap/TLdapListingsAhead.h"

namespace {

using TAhead = TLdapListingsAhead;

// Hands `ahead` every answer until none comes for half a second, as the store does while it
// waits for removals: the searches asked again as answers come are answered too.
void TakeArrivals(LDAP* ld, TAhead& ahead) {
    for (int answers = 0;; ++answers) {
        ASSERT_LT(answers, 10) << "more answers than searches asked";
        TMessage answer;
        int kind = LdapResultWhole(ld, LDAP_RES_ANY, 500, &answer.message);
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            return;
        }
        ahead.Arrived(ld, answer.message);
    }
}

}  // namespace

TEST(LdapListingsAhead, AContainerCutShortByTheFirstBoundIsAskedAgainAndComesWhole) {
    const int beyond = TAhead::kMostEntriesAgain + 10;
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=Small,o=Lab", "Small") + Users("ou=Small,o=Lab", 3) +
                                OuEntry("ou=Mid,o=Lab", "Mid") + Users("ou=Mid,o=Lab", 300) +
                                OuEntry("ou=Huge,o=Lab", "Huge") + Users("ou=Huge,o=Lab", beyond)));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture folder;
    folder.AddFile("root.pw", "secret\n");
    chmod((folder.Folder() + "/root.pw").c_str(), 0600);
    TLdapConfig config;
    config.uri = server.Uri();
    config.bindDN = server.RootDn();
    config.passwordFile = folder.Folder() + "/root.pw";
    TLdapConnection connection(config);
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    ASSERT_NE(ld, nullptr) << reason;

    TAhead ahead;
    for (const char* ou : {"small", "mid", "huge"}) {
        std::string dn = std::string("ou=") + ou + ",o=Lab";
        ASSERT_TRUE(ahead.Ask(connection, ld, dn, dn, false, false));
    }
    TakeArrivals(ld, ahead);
    // The two cut short were asked again as their first answers came, with no word from the
    // walk: the middle one came whole, the huge one cut short again. Only what is held counts
    // against the bound in all.
    const int held = 3 + 300;
    EXPECT_TRUE(ahead.Room(static_cast<int>(TAhead::kMostEntriesInAll) - held));
    EXPECT_FALSE(ahead.Room(static_cast<int>(TAhead::kMostEntriesInAll) - held + 1));

    struct TCase {
        const char* key;
        bool whole;
        size_t children;
    };
    for (TCase one : {TCase{"ou=mid,o=Lab", true, 300}, TCase{"ou=huge,o=Lab", false, 0},
                      TCase{"ou=small,o=Lab", true, 3}}) {
        SCOPED_TRACE(one.key);
        TLdapListing listing;
        bool whole = false;
        ASSERT_EQ(ahead.Take(connection, ld, one.key, false, listing, whole), 0);
        EXPECT_EQ(whole, one.whole);
        EXPECT_EQ(listing.Children().size(), one.children);
    }
    EXPECT_EQ(ahead.Count(), 0u);
    EXPECT_TRUE(ahead.Room(static_cast<int>(TAhead::kMostEntriesInAll)));
}
