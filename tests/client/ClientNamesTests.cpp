// Contexts and names: typed and typeless forms, relative and full names, escaping,
// ambiguity, and the context values.

#include "TClientTest.h"

namespace {

class ClientNamesTest : public TClientTest {};

// Siblings that differ only in type (Staff), a value holding the escaped characters, and a user.
const char* const kNamesLdif =
    "dn: o=Acme\nobjectClass: organization\n\n"
    "dn: cn=Admin,o=Acme\nobjectClass: inetOrgPerson\n\n"
    "dn: ou=Sales,o=Acme\nobjectClass: organizationalUnit\n\n"
    "dn: ou=Staff,o=Acme\nobjectClass: organizationalUnit\n\n"
    "dn: cn=Staff,o=Acme\nobjectClass: groupOfNames\nmember: cn=Admin,o=Acme\n\n"
    "dn: ou=East,ou=Sales,o=Acme\nobjectClass: organizationalUnit\n\n"
    "dn: cn=j.smith\\+co\\\\x\\3Dy,ou=East,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\n\n"
    "dn: cn=printer1,ou=East,ou=Sales,o=Acme\nobjectClass: top\nobjectClass: device\n"
    "structuralObjectClass: printer\n\n"
    "dn: cn=Desk,ou=East,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\n\n"
    "dn: cn=drawer,cn=Desk,ou=East,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\n";

// Lists the same container with typed and then typeless names, and feeds an escaped name from the
// listing back into a removal.
TEST_F(ClientNamesTest, ListedNamesAndClassesFollowTheFlags) {
    StartOn(kNamesLdif, 0);
    auto typed = ListBatches(".OU=East.OU=Sales.O=Acme");
    ASSERT_EQ(typed.size(), 1u);
    ASSERT_EQ(typed[0].size(), 3u);
    // The value is j.smith+co\x=y. The file need not escape the dot, but here dots separate the
    // parts of a name, so it goes out with a backslash, as do the plus, the backslash and the
    // equals sign.
    EXPECT_EQ(typed[0][0].name, "CN=j\\.smith\\+co\\\\x\\=y");
    EXPECT_STREQ(typed[0][0].info.baseClass, "inetOrgPerson");
    EXPECT_EQ(typed[0][1].name, "CN=printer1");
    EXPECT_STREQ(typed[0][1].info.baseClass, "printer");  // the structural class wins
    EXPECT_EQ(typed[0][2].name, "CN=Desk");
    // Desk has the class of a user; holding drawer is what makes it a container.
    EXPECT_EQ(typed[0][2].info.flags, kObjectIsContainer);  // it holds an object

    uint32_t typeless = kFlagTypeless;
    // Flags can change on a living context and apply to the names it gives out from then on.
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &typeless), 0);
    EXPECT_EQ(ListNames(".East.Sales.Acme"),
              (std::vector<std::string>{"j\\.smith\\+co\\\\x\\=y", "printer1", "Desk"}));
    // Escaped names come back in as they went out.
    EXPECT_EQ(ClientRemoveObject(context, ".j\\.smith\\+co\\\\x\\=y.East.Sales.Acme"), 0);
    EXPECT_EQ(ListNames("[Root]"), std::vector<std::string>{"Acme"});
    FreeContext();
}

TEST_F(ClientNamesTest, NamesResolveFromRootOrFromTheNameContext) {
    // The context lies one level below Acme, so a name without a leading dot and the same name
    // with one lead to different places.
    StartOn(kNamesLdif, 0, "OU=Sales.O=Acme");
    struct TCase {
        const char* name;
        TNWCode code;
    };
    // Removal of a leaf that does not exist or exists answers whether the name resolved.
    const TCase cases[] = {
        {"CN=nobody", kErrNoSuchEntry},
        {"Sales.Acme", kErrNoSuchEntry},   // relative: .Sales.Acme.Sales.Acme
        {".Staff.Acme", kErrNoSuchEntry},  // two objects called Staff
        {".Sales.Acme", kErrContainerNotEmpty},
        {"East", kErrContainerNotEmpty},  // relative to Sales.Acme
        {".East.Acme", kErrNoSuchEntry},
        {"drawer.Desk.East", 0},
        {"..East", kErrBadName},
        {"East\\", kErrBadName},
        {"CN=", kErrBadName},
    };
    // Removal serves as the probe: a container that is not empty answers with its own code, which
    // proves the name was found without changing the tree. Just drawer is really removed.
    for (const auto& c : cases) {
        EXPECT_EQ(ClientRemoveObject(context, c.name), c.code) << c.name;
    }
    // The root resolves but may not be removed, hence a refusal of access and not a missing entry.
    EXPECT_EQ(ClientRemoveObject(context, "[Root]"), kErrNoAccess);
    // No object has a full name over 255 bytes: a longer one is refused unlooked-for.
    EXPECT_EQ(ClientRemoveObject(context, ("." + std::string(255, 'x')).c_str()), kErrNoSuchEntry);
    // The leading dot does not count: 255 letters are still looked up, 256 are too long.
    EXPECT_EQ(ClientRemoveObject(context, ("." + std::string(256, 'x')).c_str()), kErrNameTooLong);
    // A relative name is measured together with the name context: 240 letters, a dot and the 15
    // bytes of OU=Sales.O=Acme make 256.
    EXPECT_EQ(ClientRemoveObject(context, std::string(240, 'x').c_str()), kErrNameTooLong);
    // The type singles out the group where the typeless name, used above, was ambiguous and found
    // nothing.
    EXPECT_EQ(ClientRemoveObject(context, ".CN=Staff.O=Acme"), 0);
    // With the group gone the typeless name is no longer ambiguous.
    EXPECT_EQ(ClientRemoveObject(context, ".Staff.Acme"), 0);
    FreeContext();
}

// An empty name would stand for the name context itself; a removal needs a name.
TEST_F(ClientNamesTest, RemovalWithoutANameRemovesNothing) {
    // The name context is an empty unit, which a removal could really take away if the empty name
    // were resolved to it. It is set with its type because Staff alone is ambiguous.
    StartOn(kNamesLdif, kFlagTypeless, "OU=Staff.Acme");
    EXPECT_EQ(ClientRemoveObject(context, ""), kErrBadName);
    EXPECT_EQ(ClientRemoveObject(context, nullptr), kErrBadName);
    // The context reads back without a type even though the value is shared; the listing below
    // does add the types.
    EXPECT_EQ(ReadText(kContextNameContext), "Staff.Acme");
    EXPECT_EQ(ListNames(".Acme"),
              (std::vector<std::string>{"Admin", "Sales", "OU=Staff", "CN=Staff"}));
    FreeContext();
}

// The typed form lasts only while a sibling shares the value: after the removal of one of
// two (or a third added in the file), the names follow.
TEST_F(ClientNamesTest, TypedListingFollowsTheSiblingsThatShareAValue) {
    std::string ldif = kNamesLdif;
    // A third sibling with the value Staff, so that one removal still leaves two that share it.
    ldif += "\ndn: uid=Staff,o=Acme\nobjectClass: account\n";
    StartOn(ldif);
    EXPECT_EQ(ListNames(".Acme"),
              (std::vector<std::string>{"Admin", "Sales", "OU=Staff", "CN=Staff", "UID=Staff"}));
    EXPECT_EQ(ClientRemoveObject(context, ".CN=Staff.O=Acme"), 0);
    // Two still share the value, so both keep their types.
    EXPECT_EQ(ListNames(".Acme"),
              (std::vector<std::string>{"Admin", "Sales", "OU=Staff", "UID=Staff"}));
    EXPECT_EQ(ClientRemoveObject(context, ".UID=Staff.O=Acme"), 0);
    // OU=Staff is now alone with its value and loses its type, though nothing about the object
    // itself changed.
    EXPECT_EQ(ListNames(".Acme"), (std::vector<std::string>{"Admin", "Sales", "Staff"}));
    FreeContext();
}

TEST_F(ClientNamesTest, NameContextReadsBackInTheFormOfTheFlags) {
    // The name is given in other letters and without types, and reads back in the spelling of the
    // tree with types added.
    StartOn(kNamesLdif, 0, ".east.SALES.acme");
    EXPECT_EQ(ReadText(kContextNameContext), "OU=East.OU=Sales.O=Acme");
    uint32_t typeless = kFlagTypeless | kFlagCanonical;
    // The name context is not set again: just the form in which it is read follows the new flags.
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &typeless), 0);
    EXPECT_EQ(ReadText(kContextNameContext), "East.Sales.Acme");
    EXPECT_EQ(ClientSetContextValue(context, kContextNameContext, "[Root]"), 0);
    EXPECT_EQ(ReadText(kContextNameContext), "[Root]");
    FreeContext();
}

TEST_F(ClientNamesTest, RefusedContextValuesLeaveTheOldOnes) {
    StartOn(kNamesLdif, kFlagTypeless, "OU=Sales.Acme");
    // In order: no such object, a user that holds nothing, a name shared by two objects, an empty
    // name and a malformed one.
    const char* refused[] = {"Nowhere.Acme", "Admin.Acme", "Staff.Acme", "", "a..b"};
    for (const char* name : refused) {
        // Here any refusal will do; the exact codes for a missing object and a missing tree are
        // checked after the loop.
        EXPECT_NE(ClientSetContextValue(context, kContextNameContext, name), 0) << name;
    }
    EXPECT_EQ(ClientSetContextValue(context, kContextNameContext, "Nowhere.Acme"), kErrNoSuchEntry);
    EXPECT_EQ(ClientSetContextValue(context, kContextTreeName, "OTHER_TREE"), kErrNoSuchTree);
    // After all the refusals, the context set at the start and its tree must still be in place.
    EXPECT_EQ(ReadText(kContextNameContext), "Sales.Acme");
    EXPECT_EQ(ReadText(kContextTreeName), "ACME_TREE");
    // The same tree, in other letters, keeps the name context.
    EXPECT_EQ(ClientSetContextValue(context, kContextTreeName, "acme_tree"), 0);
    EXPECT_EQ(ReadText(kContextNameContext), "Sales.Acme");
    // 7 is not a context key, so the call is refused and has nothing to store through the null
    // pointer.
    EXPECT_EQ(ClientReadContextValue(context, 7, nullptr), kErrBadContextKey);
    FreeContext();
}

TEST_F(ClientNamesTest, NewAndDuplicatedContexts) {
    StartOn(kNamesLdif, kFlagTypeless, "East.Sales.Acme");
    TContextHandle fresh = 0;
    ASSERT_EQ(ClientCreateContext(&fresh), 0);
    // A value other than the expected 0, so that the check proves the call wrote to it.
    uint32_t flags = 99;
    EXPECT_EQ(ClientReadContextValue(fresh, kContextFlags, &flags), 0);
    EXPECT_EQ(flags, 0u);
    char text[kContextTextSize];
    EXPECT_EQ(ClientReadContextValue(fresh, kContextNameContext, text), 0);
    // A new context starts at the root and on the tree of the connection, and takes nothing from
    // the context that already exists.
    EXPECT_STREQ(text, "[Root]");
    EXPECT_EQ(ClientReadContextValue(fresh, kContextTreeName, text), 0);
    EXPECT_STREQ(text, "ACME_TREE");
    EXPECT_EQ(ClientFreeContext(fresh), 0);

    uint32_t key2 = 7;
    // Flags, this key and the name context all differ from those of a new context, so a copy that
    // was merely created afresh would be noticed.
    ASSERT_EQ(ClientSetContextValue(context, kContextKey2, &key2), 0);
    TContextHandle copy = 0;
    ASSERT_EQ(ClientDuplicateContext(context, &copy), 0);
    EXPECT_NE(copy, context);
    EXPECT_EQ(ClientReadContextValue(copy, kContextFlags, &flags), 0);
    EXPECT_EQ(flags, kFlagTypeless);
    EXPECT_EQ(ClientReadContextValue(copy, kContextKey2, &key2), 0);
    EXPECT_EQ(key2, 7u);
    EXPECT_EQ(ClientReadContextValue(copy, kContextNameContext, text), 0);
    EXPECT_STREQ(text, "East.Sales.Acme");
    // The copy is a context of its own.
    EXPECT_EQ(ClientSetContextValue(copy, kContextNameContext, "[Root]"), 0);
    EXPECT_EQ(ReadText(kContextNameContext), "East.Sales.Acme");
    EXPECT_EQ(ClientFreeContext(copy), 0);
    // Freeing the copy ends its handle, while the context it was made from stays usable until
    // FreeContext.
    EXPECT_EQ(ClientFreeContext(copy), kErrBadContext);
    FreeContext();
}

TEST_F(ClientNamesTest, UserAndDefaultContextInBothForms) {
    // The user and the default context are written without types, and the user in small letters;
    // both must come back in the form the flags ask for.
    workstation.WriteSingleTree("ACME_TREE", kNamesLdif, "admin.acme", ".East.Sales.Acme");
    ASSERT_EQ(ClientStart(0, 0), 0);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    char user[kUserNameSize];
    char defaultContext[kContextTextSize];
    EXPECT_EQ(ClientCurrentUser(context, user), 0);
    EXPECT_STREQ(user, "CN=Admin.O=Acme");
    EXPECT_EQ(ClientDefaultNameContext(context, kContextTextSize, defaultContext), 0);
    EXPECT_STREQ(defaultContext, "OU=East.OU=Sales.O=Acme");
    // The typed name has 23 characters and needs 24 bytes with its end, so a size of 5 is refused.
    EXPECT_EQ(ClientDefaultNameContext(context, 5, defaultContext), kErrNameTooLong);
    uint32_t typeless = kFlagTypeless;
    // The same two calls now give typeless names, as the flags are looked at on each call.
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &typeless), 0);
    EXPECT_EQ(ClientCurrentUser(context, user), 0);
    EXPECT_STREQ(user, "Admin.Acme");
    EXPECT_EQ(ClientDefaultNameContext(context, kContextTextSize, defaultContext), 0);
    EXPECT_STREQ(defaultContext, "East.Sales.Acme");
    FreeContext();
}

TEST_F(ClientNamesTest, NothingWorksBeforeTheClientStarts) {
    // The workstation file is complete, so the missing ClientStart is the one reason for the
    // failures below.
    workstation.WriteSingleTree("ACME_TREE", kNamesLdif);
    TContextHandle handle = 0;
    TConnRef ref = 0;
    TResultBuffer buffer = 0;
    EXPECT_EQ(ClientCreateContext(&handle), kErrNotStarted);
    EXPECT_EQ(ClientPrimaryConnection(&ref), kErrNotStarted);
    EXPECT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), kErrNotStarted);
    // No context was ever created, so handle 1 is invalid as well; the code shows that the start
    // is checked before the handle.
    EXPECT_EQ(ClientRemoveObject(1, ".Admin.Acme"), kErrNotStarted);
}

}  // namespace
