// The workstation file: connections and their trees, and the files that keep the client
// from starting.

#include <algorithm>
#include <filesystem>

#include "TClientTest.h"

namespace {

// Runs the client against workstation files made for the purpose and checks what its calls then
// answer. The path is the same throughout: the `workstation` helper writes the JSON file and the
// LDIF files it names, ClientStart reads them, and where names or users are wanted a context is
// created next and freed at the end. Files therefore have to be written before the start, and a
// context created after it. Refused files give one and the same error code, so those tests capture
// stderr and tell the reasons apart by the text found there.
class ClientWorkstationTest : public TClientTest {
protected:
    // Starts the client and expects it to fail with 0xFFFF, saying `reason` on stderr.
    void ExpectStartFailure(const std::vector<std::string>& reason) {
        // The capture has to be open before the start, which is when the reason is written. The
        // check inside it is an EXPECT, so a wrong code still reaches GetCapturedStderr and the
        // capture does not stay open for the next test.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
        std::string said = testing::internal::GetCapturedStderr();
        // Each part is looked for on its own, so a case can give the path and the problem without
        // fixing the words between them or their order.
        for (const std::string& part : reason) {
            EXPECT_NE(said.find(part), std::string::npos) << "missing " << part << " in " << said;
        }
    }

    // The text comes back through the caller's buffer, so the size passed and the array's length
    // have to be the same constant.
    std::string TreeText(TConnRef ref) {
        char text[kConnTextSize];
        EXPECT_EQ(ClientConnectionText(ref, kConnTextTreeName, kConnTextSize, text), 0);
        return text;
    }
};

TEST_F(ClientWorkstationTest, ConnectionsComeInScanOrderWithTheirTreeTextsAsGiven) {
    // 40 bytes is longer than the 32 that a context gives back as a tree name, but still fits a
    // connection text, so the two limits show up separately below.
    std::string longName(40, 'L');
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    // The four entries cover a padded name, an empty one, one that is too long for a context, and
    // the first tree again in lower case. The fourth is the primary one and names no user, which
    // lets the test see where the user comes from.
    workstation.WriteWorkstation(R"({"connections": [
        {"tree": "ACME_TREE______________________", "user": "Admin.Acme"},
        {"tree": ""},
        {"tree": ")" + longName + R"("},
        {"tree": "acme_tree", "primary": true}],
      "trees": {"ACME_TREE": {"ldif": "acme.ldif"}}})");
    ASSERT_EQ(ClientStart(0, 0), 0);
    EXPECT_EQ(ClientStart(0, 0), 0);  // a second start changes nothing

    std::vector<TConnRef> refs;
    // The scan keeps its place in `position`, which starts at 0 and is handed back unchanged by
    // the caller between calls. The loop ends on the first answer other than 0.
    uint32_t position = 0;
    TConnRef ref = 0;
    while (ClientScanConnections(&position, &ref) == 0) {
        refs.push_back(ref);
    }
    // An ASSERT, because refs[0] to refs[3] are read below. The scan after it shows that a
    // finished position goes on answering that there are no more connections.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(ClientScanConnections(&position, &ref), kErrNoMoreConnections);
    // Connection texts are the file's own: the padding, the empty name, the full 40 bytes and the
    // lower case all come back. Only the context, further down, gives the tree's tidied name.
    EXPECT_EQ(TreeText(refs[0]), "ACME_TREE______________________");
    EXPECT_EQ(TreeText(refs[1]), "");
    EXPECT_EQ(TreeText(refs[2]), longName);
    EXPECT_EQ(TreeText(refs[3]), "acme_tree");
    // "ACME_TREE" alone is 9 bytes, so the padded name cannot fit 8 and the call has to answer
    // with an error instead of a shortened name.
    char small[8];
    EXPECT_EQ(ClientConnectionText(refs[0], kConnTextTreeName, sizeof small, small),
              kErrConnTextTooLong);
    EXPECT_EQ(ClientConnectionText(refs[0], 3, kConnTextSize, small), kErrBadConnTextKind);
    EXPECT_EQ(ClientConnectionText(99, kConnTextTreeName, kConnTextSize, small), kErrBadConnRef);

    // The primary connection is the last of the four, so an implementation that just took the
    // first one would fail here.
    ASSERT_EQ(ClientPrimaryConnection(&ref), 0);
    EXPECT_EQ(ref, refs[3]);
    TConnHandle handle = 0;
    EXPECT_EQ(ClientOpenConnection(ref, 1, 0, &handle), 0);
    EXPECT_NE(handle, 0xFFFFu);
    EXPECT_EQ(ClientOpenConnection(99, 1, 0, &handle), kErrBadConnRef);

    // Both connections to the tree reach one directory, named without the padding; the
    // user comes from the first connection to it that names one.
    ASSERT_EQ(ClientCreateContext(&context), 0);
    // The primary connection says "acme_tree", yet the context answers "ACME_TREE": the name is
    // matched without regard to case and given as the \"trees\" key spells it.
    EXPECT_EQ(ReadText(kContextTreeName), "ACME_TREE");
    char user[kUserNameSize];
    // The file says "Admin.Acme" without types. The context has no typeless flag set, so the user
    // comes back as a full name with CN and O added.
    EXPECT_EQ(ClientCurrentUser(context, user), 0);
    EXPECT_STREQ(user, "CN=Admin.O=Acme");
    // This removal is looked for again at the end of the test, after the context has been to
    // another tree and back.
    EXPECT_EQ(ClientRemoveObject(context, ".CN=x.OU=A.O=Acme"), 0);
    // The long tree has no "trees" entry: it connects as an empty directory.
    ASSERT_EQ(ClientSetContextValue(context, kContextTreeName, longName.c_str()), 0);
    // Setting the 40-byte name succeeds, and reading it back gives its first 32 bytes.
    EXPECT_EQ(ReadText(kContextTreeName), longName.substr(0, 32));
    EXPECT_TRUE(ListNames("[Root]").empty());
    // The tree exists but no connection to it names a user, which is a different answer from
    // having no tree at all (kErrNoSuchTree in the test without connections).
    EXPECT_EQ(ClientCurrentUser(context, user), kErrNoSuchEntry);
    EXPECT_EQ(ClientSetContextValue(context, kContextTreeName, "ACME_TREE"), 0);
    // OU=B is what is left in the container once CN=x is gone, so the removal outlived the change
    // of trees.
    EXPECT_EQ(ListNames(".A.Acme"), std::vector<std::string>{"OU=B"});
    FreeContext();
}

// With no entry marked primary, asking for the primary connection is an error, but creating a
// context is not: it falls back to the tree of the first connection. The tree gives no default
// context either, so names start at "[Root]".
TEST_F(ClientWorkstationTest, WithoutAPrimaryConnectionTheFirstTreeIsTheContextsTree) {
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    workstation.WriteWorkstation(
        R"({"connections": [{"tree": "ACME_TREE"}], "trees": {"ACME_TREE": {"ldif": "acme.ldif"}}})");
    ASSERT_EQ(ClientStart(0, 0), 0);
    TConnRef ref = 0;
    EXPECT_EQ(ClientPrimaryConnection(&ref), kErrNoPrimaryConnection);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    EXPECT_EQ(ReadText(kContextTreeName), "ACME_TREE");
    char text[kContextTextSize];
    EXPECT_EQ(ClientDefaultNameContext(context, kContextTextSize, text), 0);
    EXPECT_STREQ(text, "[Root]");
    FreeContext();
}

// An empty list is a valid file. The start and the context both succeed, the context has an empty
// tree name, and the lack of a tree shows up only when a call such as ClientCurrentUser needs one.
TEST_F(ClientWorkstationTest, NoConnectionsAtAll) {
    workstation.WriteWorkstation(R"({"connections": []})");
    ASSERT_EQ(ClientStart(0, 0), 0);
    uint32_t position = 0;
    TConnRef ref = 0;
    EXPECT_EQ(ClientScanConnections(&position, &ref), kErrNoMoreConnections);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    EXPECT_EQ(ReadText(kContextTreeName), "");
    char user[kUserNameSize];
    EXPECT_EQ(ClientCurrentUser(context, user), kErrNoSuchTree);
    FreeContext();
}

TEST_F(ClientWorkstationTest, BadFilesKeepTheClientFromStartingAndSayWhy) {
    // Exactly one source is used per case: a non-empty `json` is the whole workstation file;
    // otherwise a non-empty `ldif` becomes t.ldif under a valid workstation file; with both empty
    // the workstation file names an LDIF file that does not exist.
    struct TCase {
        std::string json;
        std::string ldif;
        std::vector<std::string> reason;
    };
    // The second half of a workstation file. `connections` below leaves its outer brace open and
    // this text closes it, so the two are only valid JSON when joined in that order.
    const std::string tree = R"(, "trees": {"T": {"ldif": "t.ldif"}}})";
    // Nesting cost the parse memory in proportion to the square of its depth.
    const std::string nested = std::string(2000, '[') + std::string(2000, ']');
    const std::string connections = R"({"connections": [{"tree": "T", "primary": true}])";
    const std::string acme = "dn: o=Acme\nobjectClass: organization\n\n";
    // 64 levels of "O=a" make a full name of exactly 255 bytes; one more is too long.
    std::string deepDn = "o=a";
    for (int level = 1; level < 65; ++level) {
        deepDn += ",o=a";
    }
    // 30000 components of 5 bytes make 150000, and the "o=Acme" added in the case makes the 150006
    // that its reason names.
    std::string hugeDn;
    for (int component = 0; component < 30000; ++component) {
        hugeDn += "ou=x,";
    }
    // Lengths in the reasons are of the whole name. With "cn=" and ",o=Acme" around it, a value of
    // 256 bytes gives 3 + 256 + 7 = 266, and one of 1 << 20 bytes gives 1048586. The 125 dots make
    // a DN of just 135 bytes, but each gains a backslash in the full name: 3 + 250 + 7 = 260.
    // Among the codes, 4294967296 is one more than 32 bits hold. Setting names are matched with
    // their case ("Undo" is unknown), object names without it ("x.A" and "X.a" are one object).
    const TCase cases[] = {
        {R"({"connections": [)", "", {"workstation.json", "parse error"}},
        {R"({"connections": {}})", "", {"workstation.json", "connections"}},
        {R"({"connections": [{"tree": 5}]})", "", {"connections[0].tree", "not a string"}},
        {R"({"connections": [{"tree": "A", "primary": true}, {"tree": "B", "primary": true}]})",
         "",
         {"more than one connection is primary"}},
        {R"({"connections": [], "faults": {"startclient": 1}})", "", {"faults.startclient"}},
        // A fault of 0 would answer success for work that was not done.
        {R"({"connections": [], "faults": {"startClient": 0}})", "", {"faults.startClient", "0"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"currentUser": 0}}}})",
         "",
         {"trees.T.faults.currentUser", "0"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"list": {"A": "x"}}}}})",
         "",
         {"trees.T.faults.list.A", "not a 32-bit code"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"emptyBatch": {"A": 1}}}}})",
         "",
         {"emptyBatch.A", "2 or more"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"exitAfterRemove": {"A": 0}}}}})",
         "",
         {"exitAfterRemove.A", "exit status from 1 to 255"}},
        {R"({"connections": [{"tree": "T", "user": "a..b"}]})", "", {"connections[0].user"}},
        {"", "", {"missing.ldif", "cannot be opened"}},
        {"",
         "dn: o=Acme\nobjectClass: organization\n\ndn: cn=x,ou=Nowhere,o=Acme\nobjectClass: "
         "person\n",
         {"t.ldif: line 4", "parent"}},
        {"",
         "dn: o=Acme\nobjectClass: organization\n\n\ndn: o=Acme\nobjectClass: organization\n",
         {"t.ldif: line 5", "already there"}},
        {"",
         "dn: o=Acme\nobjectClass: organization\n\ndn: cn=x,o=Acme\ncn: x\n",
         {"t.ldif: line 4", "no objectClass"}},
        {"",
         "dn: o=Acme\nobjectClass: organization\n\ndn: cn=x,o=Acme\nobjectClass:: !!\n",
         {"t.ldif: line 4", "cannot be parsed"}},
        {"", "dn: o=Acme,,\nobjectClass: organization\n", {"t.ldif: line 1", "DN"}},
        {"",
         "dn: cn=a+sn=b\nobjectClass: person\n\ndn: CN=A+SN=B\nobjectClass: person\n",
         {"t.ldif: line 4", "already there"}},
        {"", "objectClass: organization\n", {"t.ldif: line 1", "dn:"}},
        {"", "dn: o=Acme\nchangetype: delete\n", {"t.ldif: line 1", "change record"}},
        // The parser would keep the last of two keys, and wrap a huge code into range.
        {R"({"connections": [{"tree": "A", "tree": "B"}]})", "", {"connections[0].tree", "twice"}},
        {R"({"connections": [], "connections": [{"tree": "A"}]})", "", {"connections", "twice"}},
        {R"({"connections": [], "trees": {"T": {"ldif": "a", "ldif": "b"}}})",
         "",
         {"trees.T.ldif", "twice"}},
        {R"({"connections": [], "faults": {"startClient": 18446744073709551615}})",
         "",
         {"faults.startClient", "not a 32-bit code"}},
        {R"({"connections": [], "faults": {"startClient": 4294967296}})",
         "",
         {"faults.startClient", "not a 32-bit code"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"remove": {"x.A": 1, "X.a": 2}}}}})",
         "",
         {"trees.T.faults.remove.", "names an object given before"}},
        {R"({"connections": [{"tree": "T", "primry": true}]})",
         "",
         {"connections[0].primry", "not a known setting"}},
        {R"({"connections": [], "trees": {"T": {"defaultcontext": "Acme"}}})",
         "",
         {"trees.T.defaultcontext", "not a known setting"}},
        {R"({"connections": [], "undo": "no"})", "", {"\"undo\" is not true or false"}},
        {R"({"connections": [], "Undo": false})", "", {"the file.Undo", "not a known setting"}},
        {R"({"connections": [{"tree": "T\u0000"}]})",
         "",
         {"connections[0].tree", "control character (U+0000)"}},
        {R"({"connections": [{"tree": "T", "user": "a\tb"}]})",
         "",
         {"connections[0].user", "control character (U+0009)"}},
        {R"({"connections": [], "trees": {"T\u001b": {}}})", "", {"trees has a key", "U+001B"}},
        // C1 controls, escaped or as UTF-8 bytes.
        {R"({"connections": [{"tree": "T\u0085"}]})",
         "",
         {"connections[0].tree", "control character (U+0085)"}},
        {"{\"connections\": [], \"trees\": {\"T\xc2\x9b\": {}}}",
         "",
         {"trees has a key", "U+009B"}},
        {"{\"connections\": [{\"tree\": \"\xc2\x80\"}]}", "", {"connections[0].tree", "U+0080"}},
        {R"({"connections": [{"tree": "T\u00a0\u00ff"}], "trees": {"T\u00a0\u00ff": {"ldif": 1}}})",
         "",
         {"trees.T\xc2\xa0\xc3\xbf.ldif", "not a string"}},
        {R"({"connections": )" + nested + "}",
         "",
         {"workstation.json: the file.connections[0][0][0][0][0][0][0] is",
          "nested more than 8 levels deep"}},
        {R"({"connections": [], "trees": {"T": {"faults": {"list": {"A": [[[[1]]]]}}}}})",
         "",
         {"trees.T.faults.list.A[0][0]", "nested more than 8 levels deep"}},
        // A NUL byte would once end its line and swallow the record after it.
        {"",
         acme + "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\ndescription: a" +
             std::string(1, '\0') + "b\n\ndn: ou=Lost,o=Acme\nobjectClass: organizationalUnit\n",
         {"t.ldif: line 4", "NUL"}},
        // A binary value may hold NUL bytes; a class the client names objects by may not.
        {"", acme + "dn: cn=x,o=Acme\nobjectClass:: cGVyAHNvbg==\n", {"t.ldif: line 4", "NUL"}},
        {"", acme + "dn:: Y249YQBiLG89QWNtZQ==\nobjectClass: person\n", {"t.ldif: line 4", "NUL"}},
        {"", "version: 2\n" + acme, {"t.ldif: line 1", "version \"2\" is not read"}},
        {"",
         acme + "dn: cn=x,o=Acme\nobjectClass: person\nbad type!: x\n",
         {"t.ldif: line 4", "\"bad type!\" is not an attribute description"}},
        {"",
         acme + "dn: cn=" + std::string(256, 'x') + ",o=Acme\nobjectClass: person\n",
         {"t.ldif: line 4", "is 266 bytes long", "at most 255"}},
        // Short enough as a DN, too long once each dot is escaped in the full name.
        {"",
         acme + "dn: cn=" + std::string(125, '.') + ",o=Acme\nobjectClass: person\n",
         {"t.ldif: line 4", "is 260 bytes long"}},
        {"", "dn: " + deepDn + "\nobjectClass: organization\n", {"t.ldif: line 1", "259 bytes"}},
        {"",
         acme + "dn: " + hugeDn + "o=Acme\nobjectClass: organizationalUnit\n",
         {"t.ldif: line 4", "the DN", "150006 bytes long"}},
        // A megabyte of DN is refused unparsed (a bigger one only takes the LDIF library longer
        // to read under the sanitizers).
        {"",
         acme + "dn: cn=" + std::string(1 << 20, 'x') + ",o=Acme\nobjectClass: person\n",
         {"t.ldif: line 4", "the DN", "1048586 bytes long"}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message. It is cut to 200 bytes because some cases run to
        // thousands of bytes and one to more than a megabyte.
        SCOPED_TRACE((!c.json.empty() ? c.json : c.ldif).substr(0, 200));
        if (!c.json.empty()) {
            workstation.WriteWorkstation(c.json);
        } else if (!c.ldif.empty()) {
            // Each LDIF case uses the name t.ldif again, the one that `tree` refers to and that
            // the expected reasons begin with.
            workstation.AddFile("t.ldif", c.ldif);
            workstation.WriteWorkstation(connections + tree);
        } else {
            workstation.WriteWorkstation(connections +
                                         R"(, "trees": {"T": {"ldif": "missing.ldif"}}})");
        }
        ExpectStartFailure(c.reason);
        // A refused file must leave the client not started, not half started: the next call has to
        // answer kErrNotStarted.
        TContextHandle handle = 0;
        EXPECT_EQ(ClientCreateContext(&handle), kErrNotStarted);
    }
    unsetenv("TREEFELL_WORKSTATION");
    // The variable holds the path of the workstation file, so this points the client at a file
    // that was never written. setenv copies the text, so the temporary string may end with the
    // statement.
    setenv("TREEFELL_WORKSTATION", (workstation.Folder() + "/none.json").c_str(), 1);
    ExpectStartFailure(
        {"none.json: the workstation file cannot be read (No such file or directory)"});
}

// Server exports begin with a suffix whose ancestors no record describes.
TEST_F(ClientWorkstationTest, TheAncestorsOfASuffixAreMadeAsContainers) {
    // The records leave out DC=com, C=de, O=Acme, OU=Staff, ST=By and L=Nowhere. The fourth record
    // needs three of them at once, and the third finds DC=com already made for the first.
    StartOn(
        "version: 1\n\n"
        "dn: dc=example,dc=com\nobjectClass: top\nobjectClass: domain\n\n"
        "dn: ou=People,dc=example,dc=com\nobjectClass: organizationalUnit\n\n"
        "dn: dc=other,dc=com\nobjectClass: dcObject\nobjectClass: organization\n\n"
        "dn: cn=jsmith,ou=Staff,o=Acme,c=de\nobjectClass: inetOrgPerson\n\n"
        "dn: cn=x,l=Nowhere,st=By,c=de\nobjectClass: inetOrgPerson\n",
        0);
    // `names` and `classes` run in step: classes[i] is the base class expected of names[i].
    struct TCase {
        const char* container;
        std::vector<std::string> names;
        std::vector<std::string> classes;
    };
    // A made container takes its class from the type in its name: DC gives domain, C country, O
    // organization, OU organizationalUnit and L locality, while ST gives plain container.
    // DC=example and DC=other have records of their own, and DC=other reports organization
    // although dcObject is listed first.
    const TCase cases[] = {
        {"[Root]", {"DC=com", "C=de"}, {"domain", "country"}},
        {".DC=com", {"DC=example", "DC=other"}, {"domain", "organization"}},
        {".C=de", {"O=Acme", "ST=By"}, {"organization", "container"}},
        {".O=Acme.C=de", {"OU=Staff"}, {"organizationalUnit"}},
        {".ST=By.C=de", {"L=Nowhere"}, {"locality"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container);
        auto batches = ListBatches(c.container);
        // Both sizes are ASSERTs because the loop below indexes the batch by the expected names; a
        // shorter listing would be read past its end.
        ASSERT_EQ(batches.size(), 1u);
        ASSERT_EQ(batches[0].size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(batches[0][i].name, c.names[i]);
            EXPECT_STREQ(batches[0][i].info.baseClass, c.classes[i].c_str());
            EXPECT_EQ(batches[0][i].info.flags, kObjectIsContainer);
        }
    }
    // The person under the made containers is still reached by its full name, so the chain is
    // joined from the root down to the first real record.
    EXPECT_EQ(ListNames(".OU=Staff.O=Acme.C=de"), std::vector<std::string>{"CN=jsmith"});
    FreeContext();
}

// A value read from elsewhere ("attr:< file://...") would let a tree's file read any other
// file, or never end on a device.
TEST_F(ClientWorkstationTest, UrlValuesAreRefusedUnread) {
    // Not a DN: read as one, it would be quoted in the reason on stderr.
    workstation.AddFile("secret", "cn=Secret,,o=Acme");
    const std::string url = "file://" + workstation.Folder() + "/secret";
    // The four spellings are a DN and a plain attribute with a space after the sign, one where the
    // sign stands on a continuation line, and one with no space. LDIF drops the line break and the
    // one space that follows it, so the third reads as "description:< " once unfolded.
    const std::string lines[] = {"dn:< " + url, "description:< " + url, "description:\n < " + url,
                                 "dn:<" + url};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::string ldif = "dn: o=Acme\nobjectClass: organization\n\n";
        ldif += line.starts_with("dn") ? line + "\nobjectClass: person\n"
                                       : "dn: cn=x,o=Acme\nobjectClass: person\n" + line + "\n";
        workstation.AddFile("t.ldif", ldif);
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "t.ldif"}}})");
        // Done by hand instead of with ExpectStartFailure, which can check that a text is there
        // but not that it is absent.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("t.ldif: line 4"), std::string::npos) << said;
        EXPECT_NE(said.find(":<"), std::string::npos) << said;
        // The search is case-sensitive: "Secret" is in the file's content, while its name is
        // "secret". The reason may therefore quote the URL, but nothing read from behind it.
        EXPECT_EQ(said.find("Secret"), std::string::npos) << said;
    }
}

// "t.ldif\u0000" once made the tree's LDIF file its own journal, and cut it to nothing.
TEST_F(ClientWorkstationTest, APathCutShortByANulIsRefusedAndNoFileChanges) {
    workstation.AddFile("t.ldif", kLdifAcmeAxBy);
    // In a raw string the escape reaches the JSON parser as six characters and becomes a NUL
    // there. A real NUL in the literal would test something else.
    workstation.WriteWorkstation(
        R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "t.ldif\u0000"}}})");
    ExpectStartFailure({"trees.T.ldif", "control character"});
    // The refusal has to come before a file is opened for writing: the LDIF file keeps its bytes,
    // and the journal that goes with "t.ldif" is not created.
    EXPECT_EQ(workstation.ReadFile("t.ldif"), kLdifAcmeAxBy);
    EXPECT_FALSE(std::filesystem::exists(workstation.Folder() + "/t.journal.ldif"));
}

// Each tree's LDIF file and journal have one job: a shared journal would replay one tree's
// removals into the other, and a journal that is an LDIF file would be written into it.
TEST_F(ClientWorkstationTest, TreesWhoseFilesWouldMeetAreRefused) {
    // x.journal.ldif is created up front with known content, both to serve as an LDIF file in one
    // case and to show at the end that no start wrote to it.
    for (const char* file : {"x.ldif", "x.LDIF", "x.journal.ldif"}) {
        workstation.AddFile(file, kLdifAcmeAxBy);
    }
    // The link points at its own folder, so here/x.LDIF is x.LDIF by another path. Comparing paths
    // as text would miss that the journals are the same file.
    std::filesystem::create_directory_symlink(".", workstation.Folder() + "/here");
    struct TCase {
        const char* second;
        std::vector<std::string> reason;
    };
    // Tree A always uses x.ldif, whose journal is x.journal.ldif. The ending is replaced whatever
    // its case, so x.LDIF leads to that same journal although the LDIF files have different names.
    const TCase cases[] = {
        {"x.LDIF", {"the journal of trees.B", "x.journal.ldif", "also the journal of trees.A"}},
        {"x.ldif", {"the journal of trees.B", "also the journal of trees.A"}},
        {"x.journal.ldif", {"the journal of trees.A", "also the LDIF file of trees.B"}},
        {"here/x.LDIF", {"the journal of trees.B", "also the journal of trees.A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        workstation.WriteWorkstation(
            std::string(R"({"connections": [{"tree": "A"}, {"tree": "B"}], "trees": {)") +
            R"("A": {"ldif": "x.ldif"}, "B": {"ldif": ")" + c.second + R"("}}})");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
        std::string said = testing::internal::GetCapturedStderr();
        // One line in total: a clash between two trees is reported once, not again from the other
        // tree's side.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        for (const std::string& part : c.reason) {
            EXPECT_NE(said.find(part), std::string::npos) << "missing " << part << " in " << said;
        }
    }
    EXPECT_EQ(workstation.ReadFile("x.journal.ldif"), kLdifAcmeAxBy);
}

// A default context on a leaf or on nothing would make every tree change fail.
TEST_F(ClientWorkstationTest, ADefaultContextOnNoContainerStartsTheTreeAtRoot) {
    // The first name is an object that cannot hold others, the second does not exist. Unlike the
    // bad files above, neither stops the start.
    for (const char* given : {"x.A.Acme", "Nowhere.Acme"}) {
        SCOPED_TRACE(given);
        workstation.WriteSingleTree("ACME_TREE", kLdifAcmeAxBy, "Admin.Acme", given);
        // The capture stays open over the start, the new context and the question for its default,
        // so the single line counted below is the total for the three calls.
        testing::internal::CaptureStderr();
        ASSERT_EQ(ClientStart(0, 0), 0);
        ASSERT_EQ(ClientCreateContext(&context), 0);
        char text[kContextTextSize];
        EXPECT_EQ(ClientDefaultNameContext(context, kContextTextSize, text), 0);
        EXPECT_STREQ(text, "[Root]");
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // The message has to name the file, the tree, the rejected context and what is used
        // instead, enough to find and correct the setting.
        for (const std::string& part : {workstation.WorkstationPath(), std::string("ACME_TREE"),
                                        std::string(given), std::string("[Root]")}) {
            EXPECT_NE(said.find(part), std::string::npos) << "missing " << part << " in " << said;
        }
        FreeContext();
    }
}

TEST_F(ClientWorkstationTest, AFailedStartIsTriedAgainByTheNextStart) {
    workstation.WriteWorkstation(R"({"connections": [)");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
    // The text is not needed here, but fetching it is what ends the capture.
    testing::internal::GetCapturedStderr();
    // Only the file is replaced; there is no ClientShutdown between the two starts, so the failed
    // one must leave nothing that blocks the next.
    workstation.AddFile("workstation.json", R"({"connections": [{"tree": "T"}]})");
    EXPECT_EQ(ClientStart(0, 0), 0);
}

TEST_F(ClientWorkstationTest, ANewStartReadsTheFileAgain) {
    workstation.WriteSingleTree("ONE", kLdifAcmeAxBy);
    ASSERT_EQ(ClientStart(0, 0), 0);
    // Needed here: a start while the client is running changes nothing, so without the shutdown
    // the old file would stay in force.
    ClientShutdown();
    workstation.AddFile("workstation.json", R"({"connections": [{"tree": "TWO"}]})");
    ASSERT_EQ(ClientStart(0, 0), 0);
    char text[kConnTextSize];
    // Reference 1 is the first connection of the new file, so the numbering begins again with each
    // start and does not go on from the old connections.
    ASSERT_EQ(ClientConnectionText(1, kConnTextTreeName, kConnTextSize, text), 0);
    EXPECT_STREQ(text, "TWO");
}

}  // namespace
