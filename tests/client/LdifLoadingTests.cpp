// The loader's plain parsers against the general ones (OpenLDAP's for records, libldap's for
// DNs) on the same files: the same tree, entry by entry, or the same refusal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BenchTree.h"
#include "ClientReport.h"
#include "CorpusFiles.h"
#include "TWorkstationFixture.h"
#include "memory/LdifLoader.h"

namespace {

// Every entry below `entry` as one line of all the loader set, in the order of the tree.
void DumpEntries(const TMemoryTree& tree, const TMemoryEntry& entry, std::string& dump) {
    // An entry without children may have no child index at all, so the pointer is tested before it
    // is followed.
    if (!entry.children) {
        return;
    }
    for (const TMemoryEntry* child : entry.children->byPosition) {
        // The offset and length are part of the line, so a record placed wrongly in the file shows
        // up even when its name and class are right. baseClass is dereferenced unchecked: every
        // entry below the root must have one, implicit entries included.
        dump += FormatDottedName(tree.NameOf(child), false) + " class=" + *child->baseClass +
                " at=" + std::to_string(child->record.offset) + "+" +
                std::to_string(child->record.length) +
                " position=" + std::to_string(child->position) +
                (child->implicit ? " implicit" : "") + (child->containerClass ? " container" : "") +
                (child->sharesValue ? " shares" : "") + "\n";
        // Children follow directly after their parent's line, so two dumps agree only if the
        // nesting and the order of siblings agree too.
        DumpEntries(tree, *child, dump);
    }
}

// The outcome of loading `path`, the reasons reported and the tree.
std::string Load(const std::string& path, TLdifParsers parsers) {
    std::string dump;
    // The sink writes into the local dump, so it has to be removed before this function returns; a
    // later report would otherwise write to a string that is gone.
    SetClientReportSink([&](const std::string& line) { dump += "reported: " + line + "\n"; });
    TMemoryTree tree;
    TLdifSource source;
    TNWCode code = LoadLdif(path, tree, source, parsers);
    SetClientReportSink(nullptr);
    dump += "code " + std::to_string(code) + "\n";
    // The tree is dumped after a refusal as well, so both ways of parsing must leave the same
    // entries behind when they fail. The root itself gets no line, only what lies below it.
    DumpEntries(tree, *tree.Root(), dump);
    return dump;
}

void ExpectLoadedAlike(const std::string& path) {
    SCOPED_TRACE(path);
    std::string plain = Load(path, TLdifParsers::kPlainFirst);
    std::string general = Load(path, TLdifParsers::kGeneralOnly);
    EXPECT_EQ(plain, general);
}

TEST(LdifLoader, ThePlainParsersLoadEveryTrickyRecordAsTheGeneralOnes) {
    const std::string acme = "version: 1\n\ndn: o=Acme\nobjectClass: organization\n\n";
    struct TCase {
        std::string records;
        bool loads;
    };
    // Some pairs of cases mark a border. "cn=same" and "uid=SAME" under one parent are two
    // entries, since their types differ, while "cn=dup" and "CN=DUP" are the same name twice and
    // are refused. A parent missing below o=Acme is refused, yet the tree under dc=example,dc=com
    // loads although no record defines that level.
    const std::vector<TCase> cases = {
        {"dn: cn=fol\n ded,o=Acme\nobjectClass: person\ndescription: a\n  b\n\n", true},
        {"dn:: Y249YjY0LG89QWNtZQ==\nobjectClass: person\ndescription:: aGk=\n\n", true},
        {"dn: cn=a\\,b,o=Acme\nobjectClass: person\n\ndn: cn=\\23x\\+y,o=Acme\n"
         "objectClass: person\n\ndn: cn=\\C3\\BC,o=Acme\nobjectClass: person\n\n",
         true},
        {"dn: cn=a+uid=b,o=Acme\nobjectClass: person\n\ndn: uid=c+cn=d,o=Acme\n"
         "objectClass: person\n\n",
         true},
        {"dn: cn=J\xc3\xbcrgen,o=Acme\nobjectClass: person\nsn: M\xc3\xbcller\n\n", true},
        {"dn: cn=crlf,o=Acme\r\nobjectClass: person\r\n\r\ndn: cn=after,o=Acme\n"
         "objectClass: person\n\n",
         true},
        {"# first\n#  and more\ndn: cn=c,o=Acme\n# inside\nobjectClass: person\n\n", true},
        {"dn: cn=same,o=Acme\nobjectClass: person\n\ndn: uid=SAME,o=Acme\n"
         "objectClass: account\n\n",
         true},
        {"dn: CN=Upper,O=acme\nobjectClass: person\n\ndn: 2.5.4.3=oid,o=Acme\n"
         "objectClass: person\n\ndn:\tcn=tab,o=Acme\nobjectClass: person\n\n",
         true},
        {"dn: cn=a b,o=Acme\nobjectClass: person\n\ndn: cn= lead,o=Acme\nobjectClass: person\n\n"
         "dn: cn=trail ,o=Acme\nobjectClass: person\n\ndn: cn = spaced , o = Acme\n"
         "objectClass: person\n\n",
         true},
        {"dn: ou=Sub,dc=example,dc=com\nobjectClass: organizationalUnit\n\n"
         "dn: cn=u,ou=Sub,dc=example,dc=com\nobjectClass: person\n"
         "structuralObjectClass: inetOrgPerson\ncn;lang-en: u\n\n",
         true},
        {"dn: ou=C,o=Acme\nobjectClass: organizationalUnit\n\ndn: cn=x,ou=C,o=Acme\n"
         "objectClass: person",
         true},
        {"dn: cn=x,ou=Missing,o=Acme\nobjectClass: person\n\n", false},
        {"dn: cn=dup,o=Acme\nobjectClass: person\n\ndn: CN=DUP,o=Acme\nobjectClass: person\n\n",
         false},
        {"dn: cn=,o=Acme\nobjectClass: person\n\n", false},
        {"dn: cn=a,,o=Acme\nobjectClass: person\n\n", false},
        {"dn: cn=#41,o=Acme\nobjectClass: person\n\n", false},
        {"dn:: Y249/yxvPUFjbWU=\nobjectClass: person\n\n", false},
        {"dn: cn=url,o=Acme\nobjectClass: person\ncn:< file:///etc/passwd\n\n", false},
        {"dn: cn=ch,o=Acme\nchangetype: delete\n\n", false},
        {"dn: cn=none,o=Acme\ncn: none\n\n", false},
        {"dn: cn=bad,o=Acme\nobjectClass: person\nbad type: v\n\n", false},
        {"dn: cn=two,o=Acme\nobjectClass: person\ndn: cn=three,o=Acme\n\n", false},
    };
    TWorkstationFixture folder;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].records);
        std::string name = "case" + std::to_string(i) + ".ldif";
        // Each case gets a file of its own that begins with the o=Acme record, so the DNs below it
        // find their parent.
        folder.AddFile(name, acme + cases[i].records);
        std::string path = folder.Folder() + "/" + name;
        std::string plain = Load(path, TLdifParsers::kPlainFirst);
        EXPECT_EQ(plain, Load(path, TLdifParsers::kGeneralOnly));
        // Equal dumps alone would also pass if both ways refused a good record or took a bad one,
        // so the expected outcome is checked separately. Either dump will do here, as they were
        // just compared.
        EXPECT_EQ(plain.find("code 0\n") != std::string::npos, cases[i].loads) << plain;
    }
    // Only agreement is asked for here, not whether the file loads.
    folder.AddFile("version2.ldif", "version: 2\n\n" + acme);
    ExpectLoadedAlike(folder.Folder() + "/version2.ldif");
}

TEST(LdifLoader, ThePlainParsersLoadTheDemoFuzzAndBenchmarkTreesAsTheGeneralOnes) {
    std::vector<std::string> paths = CorpusLdifFiles();
    TWorkstationFixture folder;
    TBenchTreeCounts counts;
    // The tree must really have been written: two loads of a missing file could fail alike and
    // pass the comparison. The shape asks for 20000 objects, far more than the small cases above.
    ASSERT_TRUE(WriteBenchTree(folder.Folder(), TBenchTreeShape{20000, 50}, counts));
    paths.push_back(folder.Folder() + "/tree.ldif");
    for (const std::string& path : paths) {
        ExpectLoadedAlike(path);
    }
}

}  // namespace
