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

// Hands every answer that comes within a second to `ahead`, as the store does while it waits
// for removals.
void TakeArrivals(LDAP* ld, TAhead& ahead, int answers) {
    for (int i = 0; i < answers; ++i) {
        TMessage answer;
        ASSERT_GT(LdapResultWhole(ld, LDAP_RES_ANY, 1000, &answer.message), 0);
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
    TakeArrivals(ld, ahead, 3);
    // Two asked again at the larger bound as their first answers came, and the small listing
    // held, leave room for one more such search but not for two; asking again later adds none.
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "after AskAgain" : "as the answers came");
        if (later) {
            ahead.AskAgain(ld);
        }
        EXPECT_TRUE(ahead.Room(TAhead::kMostEntriesAgain));
        EXPECT_FALSE(ahead.Room(TAhead::kMostEntriesAgain * 2));
    }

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
