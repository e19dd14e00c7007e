// The LDAP store's side of undo: an entry read before its removal, the removal that hands it
// back as it was removed (pre-read), putting it back, and removals checked with the No-Op
// control, each on a private slapd.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "LdapTestSupport.h"
#include "TestNames.h"
#include "ldap/LdapEntryLdif.h"
#include "ldap/TLdapStore.h"

namespace {

// A store on `server` bound as `bindDN` with `password`, opened.
class TBoundStore {
public:
    TBoundStore(const TSlapdServer& server, const std::string& bindDN,
                const std::string& password) {
        // No line break: ldapsearch -y reads the whole file.
        folder.AddFile("bind.pw", password);
        chmod((folder.Folder() + "/bind.pw").c_str(), 0600);
        TLdapConfig config;
        config.uri = server.Uri();
        config.bindDN = bindDN;
        config.passwordFile = folder.Folder() + "/bind.pw";
        store = std::make_unique<TLdapStore>(config, TDottedName{});
        opened = store->Open();
    }
    TLdapStore& operator*() { return *store; }
    TLdapStore* operator->() { return store.get(); }
    TNWCode opened = 0;
    std::string PasswordFile() const { return folder.Folder() + "/bind.pw"; }

private:
    TWorkstationFixture folder;
    std::unique_ptr<TLdapStore> store;
};

// Every user attribute of `dn` as ldapsearch writes it for the root DN; empty when the entry
// is not there.
std::string ServerEntry(const TSlapdServer& server, const TBoundStore& root,
                        const std::string& dn) {
    return RunProgram(
               "/usr/bin/ldapsearch",
               {"-x", "-LLL", "-o", "ldif-wrap=no", "-H", server.Uri(), "-D", server.RootDn(), "-y",
                root.PasswordFile(), "-b", dn, "-s", "base", "(objectClass=*)", "*"})
        .out;
}

// The values of the children of `container`, sorted.
std::vector<std::string> Children(TDirectoryStore& store, const std::string& container) {
    std::vector<std::string> values;
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(store.ListChildren(
                  Name(container), 0,
                  [&](const TStoreObject& object) {
                      values.emplace_back(object.value);
                      return true;
                  },
                  next),
              0);
    std::sort(values.begin(), values.end());
    return values;
}

// A user whose name, password, photo and description each need base64 in LDIF, with a
// value long enough to be folded.
const std::string kUserDn = "cn=P\xC3\xA4t,ou=Staff,o=Lab";
const std::string kUser = "dn: " + kUserDn +
                          "\nobjectClass: inetOrgPerson\ncn: P\xC3\xA4t\nsn: Lee\n"
                          "userPassword: {SSHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=\n"
                          "jpegPhoto:: AAEC/wA=\n"
                          "description::IE11bGxlcg==\n"
                          "description: " +
                          std::string(120, 'x') +
                          "\nmail: pat@lab.example\nmail: lee@lab.example\n\n";

// What a removal keeps of kUser: the DN as libldap writes it (non-ASCII escaped), the values
// that are not safe LDIF text in base64, the long one folded, no operational attribute.
void ExpectKeptUser(const std::string& entry) {
    EXPECT_EQ(entry.rfind("dn: cn=P\\C3\\A4t,ou=Staff,o=Lab\n", 0), 0u) << entry;
    for (const char* line :
         {"\ncn:: UMOkdA==\n",
          "\nuserPassword:: e1NTSEF9VzZwaDVNbTVQejhHZ2lVTGJQZ3pHMzdtajlnPQ==\n",
          "\njpegPhoto:: AAEC/wA=\n", "\ndescription:: IE11bGxlcg==\n",
          "\nmail: pat@lab.example\nmail: lee@lab.example\n", "\ndescription: xxxxx"}) {
        EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;
    }
    EXPECT_NE(entry.find("\n x"), std::string::npos) << "the long value is folded";
    EXPECT_EQ(entry.find("\n\n"), std::string::npos);
    EXPECT_EQ(entry.back(), '\n');
    for (const char* operational : {"entryUUID", "createTimestamp", "structuralObjectClass"}) {
        EXPECT_EQ(entry.find(operational), std::string::npos) << operational;
    }
}

using TAttributes = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A pre-read response value: the entry `dn` with `attributes`, BER-encoded as a server sends
// it.
std::string PreReadValue(const std::string& dn, const TAttributes& attributes) {
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    ber_printf(ber, "{s{" /*}}*/, dn.c_str());
    for (const auto& [type, values] : attributes) {
        ber_printf(ber, "{s[" /*]}*/, type.c_str());
        for (const std::string& value : values) {
            ber_printf(ber, "o", value.data(), static_cast<ber_len_t>(value.size()));
        }
        ber_printf(ber, /*{[*/ "]}");
    }
    ber_printf(ber, /*{{*/ "}}");
    berval flat{0, nullptr};
    ber_flatten2(ber, &flat, 0);
    std::string value(flat.bv_val, flat.bv_len);
    ber_free(ber, 1);
    return value;
}

}  // namespace

TEST(LdapEntryLdif, AReplyThatWouldAddLinesOfItsOwnOrLacksItsClassesIsNotKept) {
    const std::pair<std::string, std::vector<std::string>> classes{"objectClass", {"device"}};
    struct TCase {
        TAttributes attributes;
        std::string ldif;  // empty: refused
    } cases[] = {
        {{classes, {"cn", {"a", "b"}}, {"description;lang-en", {std::string("\0x", 2)}}},
         "dn: cn=a,o=Lab\nobjectClass: device\ncn: a\ncn: b\ndescription;lang-en:: AHg=\n"},
        {{classes, {"2.5.4.3", {"a"}}}, "dn: cn=a,o=Lab\nobjectClass: device\n2.5.4.3: a\n"},
        {{classes, {"cn\ndn: cn=evil,o=Lab\nobjectClass", {"a"}}}, ""},
        {{classes, {"cn: x\ncn", {"a"}}}, ""},
        {{classes, {"", {"a"}}}, ""},
        {{{"cn", {"a"}}}, ""},
        {{{"objectClass", {}}, {"cn", {"a"}}}, ""},
    };
    for (const TCase& c : cases) {
        std::string reply = PreReadValue("cn=other,o=Lab", c.attributes);
        std::string ldif = "left over";
        EXPECT_EQ(PreReadEntryLdif(berval{reply.size(), reply.data()}, "cn=a,o=Lab", ldif),
                  !c.ldif.empty())
            << c.ldif;
        EXPECT_EQ(ldif, c.ldif);
    }
    std::string cut = PreReadValue("cn=a,o=Lab", {classes}).substr(0, 12);
    std::string ldif;
    EXPECT_FALSE(PreReadEntryLdif(berval{cut.size(), cut.data()}, "cn=a,o=Lab", ldif));
    EXPECT_EQ(ldif, "");
}

TEST(LdapUndo, ARemovalKeepsEveryUserAttributeAndAddingItPutsTheEntryBack) {
    TSlapdServer server("o=Lab", LabLdif(OuEntry("ou=Staff,o=Lab", "Staff") + kUser +
                                         UserEntry("cn=kim,ou=Staff,o=Lab", "kim")));
    ASSERT_TRUE(server.Started());
    TBoundStore store(server, server.RootDn(), "secret");
    ASSERT_EQ(store.opened, 0);
    std::string before = ServerEntry(server, store, kUserDn);
    ASSERT_NE(before.find("userPassword:: "), std::string::npos) << before;
    EXPECT_EQ(Children(*store, "Staff.Lab"), (std::vector<std::string>{"P\xC3\xA4t", "kim"}));

    std::string entry = "left over";
    EXPECT_EQ(store->RemoveNow(Name("Staff.Lab"), &entry), kErrContainerNotEmpty);
    EXPECT_EQ(entry, "");
    // Read first, changing nothing; the pre-read answer of the removal is the same text, so
    // an unchanged entry is not kept twice.
    ASSERT_EQ(store->ReadEntryRecord(Name("P\xC3\xA4t.Staff.Lab"), entry, nullptr), 0);
    ExpectKeptUser(entry);
    EXPECT_EQ(ServerEntry(server, store, kUserDn), before);
    std::string removed;
    ASSERT_EQ(store->RemoveNow(Name("P\xC3\xA4t.Staff.Lab"), &removed), 0);
    EXPECT_EQ(removed, entry);
    EXPECT_EQ(ServerEntry(server, store, kUserDn), "");
    EXPECT_EQ(Children(*store, "Staff.Lab"), std::vector<std::string>{"kim"});

    ASSERT_EQ(store->AddEntry(entry), 0);
    EXPECT_EQ(ServerEntry(server, store, kUserDn), before);
    EXPECT_EQ(Children(*store, "Staff.Lab"), (std::vector<std::string>{"P\xC3\xA4t", "kim"}));
    // Added once only: the second time the entry is left as it is.
    std::string changed = entry;
    changed.replace(changed.find("sn: Lee"), 7, "sn: Other");
    EXPECT_EQ(store->AddEntry(changed), kErrEntryExists);
    EXPECT_EQ(ServerEntry(server, store, kUserDn), before);
}

TEST(LdapUndo, WithoutTheControlsTheEntryIsReadBeforeItsRemovalAndNoRemovalIsChecked) {
    // back-ldif lists the pre-read control but refuses it for its entries, and the No-Op
    // control too. It refuses paged results as well, so the names carry their types and are
    // read, not listed.
    TSlapdServer server("o=Lab", LabLdif(OuEntry("ou=Staff,o=Lab", "Staff") + kUser), "ldif");
    ASSERT_TRUE(server.Started());
    TBoundStore store(server, server.RootDn(), "secret");
    ASSERT_EQ(store.opened, 0);
    std::string before = ServerEntry(server, store, kUserDn);
    ASSERT_NE(before, "");
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"CN=P\xC3\xA4t.OU=Staff.O=Lab", "OU=Staff.O=Lab"}) {
            EXPECT_EQ(store->CheckRemove(Name(name)), kErrCheckUnsupported) << name;
        }
    }
    EXPECT_EQ(ServerEntry(server, store, kUserDn), before);

    std::string entry;
    ASSERT_EQ(store->ReadEntryRecord(Name("CN=P\xC3\xA4t.OU=Staff.O=Lab"), entry, nullptr), 0);
    ExpectKeptUser(entry);
    std::string removed = "left over";
    ASSERT_EQ(store->RemoveNow(Name("CN=P\xC3\xA4t.OU=Staff.O=Lab"), &removed), 0);
    EXPECT_EQ(removed, "");
    EXPECT_EQ(ServerEntry(server, store, kUserDn), "");
    ASSERT_EQ(store->AddEntry(entry), 0);
    EXPECT_EQ(ServerEntry(server, store, kUserDn), before);
}

// Changed by another client after it was read, the entry comes back from its removal as it
// was removed: its true last state.
TEST(LdapUndo, ARemovalHandsBackTheEntryAsItWasRemovedWhenItChangedSinceItWasRead) {
    TSlapdServer server("o=Lab", LabLdif(UserEntry("cn=kim,o=Lab", "kim")));
    ASSERT_TRUE(server.Started());
    TBoundStore store(server, server.RootDn(), "secret");
    ASSERT_EQ(store.opened, 0);
    std::string entry;
    ASSERT_EQ(store->ReadEntryRecord(Name("kim.Lab"), entry, nullptr), 0);
    EXPECT_EQ(entry.find("description:"), std::string::npos) << entry;
    TProcessResult changed =
        RunProgram("/usr/bin/ldapmodify",
                   {"-x", "-H", server.Uri(), "-D", server.RootDn(), "-y", store.PasswordFile()},
                   "dn: cn=kim,o=Lab\nchangetype: modify\nadd: description\ndescription: late\n");
    ASSERT_EQ(changed.status, 0) << changed.err;
    std::string removed;
    ASSERT_EQ(store->RemoveNow(Name("kim.Lab"), &removed), 0);
    EXPECT_NE(removed.find("\ndescription: late\n"), std::string::npos) << removed;
    EXPECT_EQ(ServerEntry(server, store, "cn=kim,o=Lab"), "");
}

TEST(LdapUndo, ARecordThatIsNotOneEntryToAddOrLiesOutsideTheTreeIsRefused) {
    TSlapdServer server("o=Lab", LabLdif(""));
    ASSERT_TRUE(server.Started());
    TBoundStore store(server, server.RootDn(), "secret");
    ASSERT_EQ(store.opened, 0);
    const std::string unit = "objectClass: organizationalUnit\nou: x\n";
    struct TCase {
        std::string record;
        TNWCode code;
        std::string dn;  // must not be there afterwards
    } cases[] = {
        {"objectClass: organizationalUnit\nou: x\n", kErrBadName, "ou=x,o=Lab"},
        {"dn: ou=x,o=Lab\nchangetype: modify\nadd: description\ndescription: d\n", kErrStoreFailure,
         "ou=x,o=Lab"},
        {"dn: ou=x,o=Lab\nchangetype: delete\n", kErrStoreFailure, "ou=x,o=Lab"},
        {"dn: ou=x,o=Lab\n" + unit + "description:< file:///etc/hostname\n", kErrStoreFailure,
         "ou=x,o=Lab"},
        {"dn: ou=x,o=Lab\n" + unit + "\ndn: ou=y,o=Lab\nobjectClass: organizationalUnit\n",
         kErrStoreFailure, "ou=x,o=Lab"},
        {"dn: ou=x,o=Lab\n" + unit + "dn: ou=y,o=Lab\n", kErrStoreFailure, "ou=x,o=Lab"},
        {"dn: not a dn\n" + unit, kErrBadName, "ou=x,o=Lab"},
        {"dn:: b3U9/3gsbz1MYWI=\n" + unit, kErrBadName, "ou=x,o=Lab"},  // ou=\xffx: no UTF-8
        {"dn: ou=x,o=Lab\n" + unit + "bad type!: x\n", kErrStoreFailure, "ou=x,o=Lab"},
        {"dn: ou=x,ou=Nowhere,o=Lab\n" + unit, kErrNoSuchEntry, "ou=x,ou=Nowhere,o=Lab"},
        {"dn: ou=x,o=Elsewhere\n" + unit, kErrNoSuchEntry, "ou=x,o=Elsewhere"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(store->AddEntry(c.record), c.code) << c.record;
        EXPECT_EQ(ServerEntry(server, store, c.dn), "") << c.record;
    }
    // The same entry as a plain record, and with "changetype: add", is added.
    EXPECT_EQ(store->AddEntry("dn: ou=x,o=Lab\n" + unit), 0);
    EXPECT_EQ(store->AddEntry(
                  "dn: ou=y,o=Lab\nchangetype: add\nobjectClass: organizationalUnit\nou: y\n"),
              0);
    std::vector<std::string> dns = server.Dns("o=Lab", "one");
    std::sort(dns.begin(), dns.end());
    EXPECT_EQ(dns, (std::vector<std::string>{"cn=user,o=Lab", "ou=x,o=Lab", "ou=y,o=Lab"}));
}

TEST(LdapUndo, ACheckedRemovalTellsWhatTheServerWouldDoAndRemovesNothing) {
    TSlapdServer server("o=Lab", LabLdif(OuEntry("ou=Sales,o=Lab", "Sales") +
                                         UserEntry("cn=guarded,ou=Sales,o=Lab", "guarded") +
                                         UserEntry("cn=jsmith,ou=Sales,o=Lab", "jsmith") +
                                         OuEntry("ou=Empty,o=Lab", "Empty")));
    ASSERT_TRUE(server.Started());
    TBoundStore store(server, "cn=user,o=Lab", "usersecret");
    ASSERT_EQ(store.opened, 0);
    std::vector<std::string> before = server.Dns("o=Lab", "sub");
    struct TCase {
        const char* name;
        TNWCode code;
    } cases[] = {
        {"guarded.Sales.Lab", kErrNoAccess},
        {"jsmith.Sales.Lab", 0},
        {"Empty.Lab", 0},
        {"Sales.Lab", 0},  // refused only for what it holds
        {"nobody.Sales.Lab", kErrNoSuchEntry},
    };
    // The second round asks no probe: what the first found is kept.
    for (int round = 0; round < 2; ++round) {
        for (const TCase& c : cases) {
            EXPECT_EQ(store->CheckRemove(Name(c.name)), c.code) << c.name << " round " << round;
        }
    }
    EXPECT_EQ(server.Dns("o=Lab", "sub"), before);
    // What the check said is what the removal meets.
    EXPECT_EQ(store->RemoveNow(Name("guarded.Sales.Lab")), kErrNoAccess);
    EXPECT_EQ(store->RemoveNow(Name("jsmith.Sales.Lab")), 0);
}
