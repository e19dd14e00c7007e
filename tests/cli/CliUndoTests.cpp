// The undo file of treefell-cli delete and putting it back with restore, whole or cut off;
// --check on the built-in tree.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "CliTestSupport.h"
#include "D_NW.h"
#include "TestFiles.h"
#include "undo/DSUndo.h"

using Strings = std::vector<std::string>;

namespace {

// A with a user, a group of two members and B, which holds a user with a password and a
// UTF-8 value; A also carries what a server adds itself.
const std::string kSubtree =
    "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n"
    "entryUUID: 4b1d2c3e-0000-0000-0000-000000000001\n"
    "createTimestamp: 20260101000000Z\n\n" +
    UserEntry("cn=x,ou=A,o=Acme", "x") + OuEntry("ou=B,ou=A,o=Acme", "B") +
    "dn: cn=pw,ou=B,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: pw\n"
    "sn: P\nuserPassword:: e1NTSEF9YWJjZGVmZ2g=\ndescription:: w6l0w6k=\n"
    "mail: pw@acme.example\n\n"
    "dn: cn=staff,ou=A,o=Acme\nobjectClass: groupOfNames\ncn: staff\n"
    "member: cn=x,ou=A,o=Acme\nmember: cn=pw,ou=B,ou=A,o=Acme\n\n";

// The entries of a whole undo file, each as its text, in file order; the file must be whole.
Strings Entries(const std::string& path) {
    // These checks do not stop the function, so a file that is not whole fails the test and is
    // still split into entries. The closing line must follow a blank line, which ends the last
    // entry.
    std::string text = FileText(path);
    EXPECT_TRUE(text.starts_with(std::string("version: 1\n") + kUndoEndsMarked + "\n\n")) << text;
    EXPECT_TRUE(text.ends_with(std::string("\n\n") + kUndoClosing + "\n")) << text;
    return UndoFileEntries(text);
}

// Works on its own copy, so the caller's list keeps its order.
Strings Sorted(Strings texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Where a deletion without --undo-file puts its file: below XDG_STATE_HOME, which is the
// workstation's state folder in these tests.
std::string UndoFolder(const TWorkstationFixture& workstation) {
    return workstation.Folder() + "/state/treefell/undo";
}

// A folder that is not there counts as holding nothing: the error code keeps the iterator from
// throwing, and a run that keeps no undo file need not have made the folder.
size_t FilesIn(const std::string& folder) {
    std::error_code error;
    auto files = std::filesystem::directory_iterator(folder, error);
    return error ? 0 : static_cast<size_t>(std::distance(files, {}));
}

// Leaf objects go first, in the order of the walk, so pw inside B comes before staff. Containers
// follow from the bottom up, and the one named on the command line comes last, shown without its
// class.
const Strings kDeleted = {"Deleted inetOrgPerson: x.A.Acme", "Deleted inetOrgPerson: pw.B.A.Acme",
                          "Deleted groupOfNames: staff.A.Acme",
                          "Deleted organizationalUnit: B.A.Acme", "Deleted .A.Acme"};

}  // namespace

// Goes round twice, delete, restore, delete again, and compares the entries kept each time. A
// value lost on the way into the undo file or back into the tree would show as a difference
// between the files.
TEST(CliUndo, ADeletedSubtreeIsRestoredWholeAndOnlyOnce) {
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE", AcmeLdif(kSubtree));
    TProcessResult deleted = RunCli({"delete", "--yes", ".A.Acme"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(Lines(deleted.out), kDeleted);
    std::string first = UndoFileOf(deleted);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), UndoFolder(workstation));
    struct stat status {};
    ASSERT_EQ(stat(first.c_str(), &status), 0);
    // The file holds password values, so nobody but its owner may even read it. The mask leaves
    // out the bits for the file type.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    Strings removed = Entries(first);
    // Entries stand in the order of removal: index 1 is pw, index 4 is A itself.
    ASSERT_EQ(removed.size(), 5u);
    EXPECT_NE(removed[1].find("userPassword:: e1NTSEF9YWJjZGVmZ2g=\n"), std::string::npos);
    // The entryUUID and createTimestamp that kSubtree gives A are not kept, since a server sets
    // those itself when the entry is added again.
    EXPECT_EQ(removed[4], "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n");

    TProcessResult plan = RunCli({"restore", "--dry-run", first});
    EXPECT_EQ(plan.status, 0);
    EXPECT_EQ(Lines(plan.out)[0], "Would restore organizationalUnit: A.Acme");
    // The dry run only printed its plan: A is still gone, so the real restore below starts from
    // the same state.
    EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});

    TProcessResult restored = RunCli({"restore", first});
    EXPECT_EQ(restored.status, 0) << restored.err;
    // This is kDeleted backwards. A container has to exist before anything can be added below it,
    // so the last entry removed is the first to come back. The group staff thus returns before the
    // two members it names.
    EXPECT_EQ(
        Lines(restored.out),
        (Strings{"Restored organizationalUnit: A.Acme", "Restored organizationalUnit: B.A.Acme",
                 "Restored groupOfNames: staff.A.Acme", "Restored inetOrgPerson: pw.B.A.Acme",
                 "Restored inetOrgPerson: x.A.Acme"}));
    // Restored entries are there for a new process, and their records are whole: a second
    // deletion keeps the same entries.
    TProcessResult again = RunCli({"delete", "--yes", ".A.Acme"});
    // Restored entries come after those that stayed: the order below A is another now.
    EXPECT_EQ(Sorted(Lines(again.out)), Sorted(kDeleted));
    std::string second = UndoFileOf(again);
    // Each deletion makes a file of its own, so the first one is still there for the restore
    // further down.
    EXPECT_NE(second, first);
    EXPECT_EQ(Sorted(Entries(second)), Sorted(removed));

    // An entry there already is an error line and stays as it is.
    ASSERT_EQ(RunCli({"restore", second}).status, 0);
    // Everything in the first file exists again by now. Status 1 rather than 2 tells that the file
    // was accepted but adding entries failed, and the five lines show that restore goes on to the
    // next entry after an error.
    TProcessResult twice = RunCli({"restore", first});
    EXPECT_EQ(twice.status, 1);
    Strings lines = Lines(twice.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "Error restoring organizationalUnit: A.Acme (" + NWErrorText(kErrEntryExists) + ")");
    // Deleting once more reads the entries back out of the tree, which shows that the failed
    // restore changed none of their values.
    TProcessResult third = RunCli({"delete", "--yes", ".A.Acme"});
    EXPECT_EQ(Sorted(Entries(UndoFileOf(third))), Sorted(removed));
}

// Each case makes the undo file impossible in another way. The file has to be there before the
// first removal, so the run must end with status 2 and the tree untouched.
TEST(CliUndo, AnUndoFileThatCannotBeMadeKeepsTheDeletionFromStarting) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    workstation.AddFile("taken.ldif", "version: 1\n");
    // A plain file used as the state home, so that no folder can be made below it.
    workstation.AddFile("blocker", "");
    std::string folder = workstation.Folder();
    // A link to a file that does not exist. The name is taken all the same, and following it would
    // create nowhere.ldif, which the last check rules out.
    symlink((folder + "/nowhere.ldif").c_str(), (folder + "/link.ldif").c_str());
    struct TCase {
        Strings args;
        std::string stateHome;
        std::string reason;
    };
    const TCase cases[] = {
        {{"--undo-file", folder + "/taken.ldif"}, "", "exists already"},
        {{"--undo-file", folder + "/link.ldif"}, "", "exists already"},
        {{}, folder + "/blocker", "cannot be made"},
    };
    for (const TCase& c : cases) {
        Strings args = {"delete", "--yes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(".A.Acme");
        if (!c.stateHome.empty()) {
            // The child process inherits the environment, so the variable is changed in the test
            // itself. It is set back right after the run, before the listing below and the next
            // case.
            setenv("XDG_STATE_HOME", c.stateHome.c_str(), 1);
        }
        TProcessResult result = RunCli(args);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        EXPECT_EQ(result.status, 2) << c.reason;
        EXPECT_EQ(result.out, "") << c.reason;
        EXPECT_TRUE(result.err.starts_with("treefell-cli: no undo file, so nothing was deleted: "))
            << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
    }
    // A file that was there already is neither overwritten nor added to.
    EXPECT_EQ(FileText(folder + "/taken.ldif"), "version: 1\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/nowhere.ldif"));
}

TEST(CliUndo, TurnedOffOrADryRunWritesNoUndoFile) {
    struct TCase {
        Strings args;
        std::string topExtra;
    };
    const TCase cases[] = {
        {{"delete", "--yes", "--no-undo", ".A.Acme"}, ""},
        {{"delete", "--yes", ".A.Acme"}, R"(, "undo": false)"},
        {{"delete", "--dry-run", ".A.Acme"}, ""},
    };
    for (const TCase& c : cases) {
        TWorkstationFixture workstation;
        WriteAcmeWorkstation(workstation, "", c.topExtra);
        TProcessResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 0) << c.args[2];
        // Standard error is empty, so no "Undo file:" line names a file that was not made.
        EXPECT_EQ(result.err, "") << c.args[2];
        EXPECT_EQ(FilesIn(UndoFolder(workstation)), 0u) << c.args[2];
    }
}

TEST(CliUndo, ACheckedDryRunShowsWhatWouldFailAndRemovesNothing) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation, R"(, "faults": {"remove": {"y.B.A.Acme": -302}})");
    // With --check a dry run also finds out which removals would be refused. The fault on y makes
    // the status 1, and y is left out of the count: one leaf, x, instead of two. B and A are still
    // shown as deletable although y would stay in B.
    TProcessResult result = RunCli({"delete", "--dry-run", "--check", ".A.Acme"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out),
              (Strings{"Would delete inetOrgPerson: x.A.Acme",
                       "Would fail inetOrgPerson: y (" + NWErrorText(kErrNoAccess) + ")",
                       "Would delete organizationalUnit: B.A.Acme", "Would delete .A.Acme",
                       "Dry run: leaf objects 1, containers 2; nothing was deleted"}));
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});
}

// A directory that takes no changes after the first removal: one line, nothing more sent,
// and the undo file holds the entry removed and nothing of the one refused.
TEST(CliUndo, ARemovalReferredElsewhereIsOneLineAndLeavesOnlyWhatWasRemovedInTheFile) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation, R"(, "faults": {"remove": {"y.B.A.Acme": -325}})");
    // Unlike the refusal in the checked dry run, this error ends the walk: neither B nor A gets a
    // line, though both come after y.
    TProcessResult result = RunCli({"delete", "--yes", ".A.Acme"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out),
              (Strings{"Deleted inetOrgPerson: x.A.Acme",
                       "Error deleting inetOrgPerson: y (" + NWErrorText(kErrReadOnlyCopy) + ")"}));
    // Entries also asks for the closing line, so a deletion that ends on this error still finishes
    // its undo file.
    Strings kept = Entries(UndoFileOf(result));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("dn: cn=x,ou=A,o=Acme\n")) << kept[0];
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});
}

// In most cases a sound entry for N stands in front of the bad part. The file must therefore be
// read to its end before anything is added, or N would be in the tree at the final listing.
TEST(CliUndo, RestoreTakesNothingFromAFileThatIsNotSound) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string entry = "dn: ou=N,o=Acme\nobjectClass: organizationalUnit\nou: N\n";
    struct TCase {
        std::string name;
        std::string text;
        std::string reason;
    };
    const TCase cases[] = {
        {"url.ldif",
         "version: 1\n\n" + entry +
             "\ndn: ou=M,o=Acme\nobjectClass: top\nou:< file:///etc/passwd\n",
         "line 7: a value given by URL"},
        {"nul.ldif", "version: 1\n\n" + entry + "description: a" + std::string(1, '\0') + "\n",
         "NUL"},
        {"change.ldif", entry + "\ndn: ou=N,o=Acme\nchangetype: delete\n",
         "line 5: a change record"},
        {"include.ldif", "include: file:///etc/passwd\n\n" + entry, "line 1:"},
        {"latin1.ldif", "version: 1\n\ndn:: b3U9/04sbz1BY21l\nobjectClass: organizationalUnit\n",
         "line 3: the DN \"ou=\xffN,o=Acme\" is not UTF-8"},
        {"twodns.ldif", "version: 1\n\n" + entry + "dn: ou=M,o=Acme\n",
         "line 3: a second \"dn:\" line in the record of \"ou=N,o=Acme\""},
        {"badtype.ldif", "version: 1\n\n" + entry + "bad type!: x\n",
         "line 3: \"bad type!\" is not an attribute description"},
        {"emptyoption.ldif", "version: 1\n\n" + entry + "cn;: x\n",
         "line 3: \"cn;\" is not an attribute description"},
        {"version.ldif", "version: 2\n\n" + entry,
         "line 1: LDIF version \"2\" is not read; only version 1 is"},
    };
    for (const TCase& c : cases) {
        workstation.AddFile(c.name, c.text);
        TProcessResult result = RunCli({"restore", workstation.Folder() + "/" + c.name});
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    // One listing after all the cases is enough, since an entry added by any of them would still
    // be there.
    EXPECT_EQ(ListedObjects(".Acme"), (Strings{"inetOrgPerson: Admin", "organizationalUnit: A"}));
    EXPECT_EQ(RunCli({"restore", workstation.Folder()}).status, 2);  // a folder
}

namespace {

// The second line tells restore that each entry in the file ends with a blank line, so a last
// entry without one is known to be cut off. A file without this line gets no such check.
const std::string kUndoHeader = std::string("version: 1\n") + kUndoEndsMarked + "\n\n";
// Ends after its last value, without the blank line that closes an entry, so the cases below can
// add that line or leave it out.
const std::string kEntryP = "dn: ou=P,o=Acme\nobjectClass: organizationalUnit\nou: P\n";
const std::string kEntryQ = "dn: ou=Q,o=Acme\nobjectClass: organizationalUnit\nou: Q\n";

}  // namespace

// A write past the file-size limit is a failed write, as on a full disk: the program lives to
// say why and leaves the object it could not keep in place.
TEST(CliUndo, AFileSizeLimitStopsTheDeletionBeforeTheEntryItCannotKeep) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    // The entry of x exactly as the undo file should hold it, with its closing blank line; its
    // length is used to set the limit.
    const std::string entryX = "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\n\n";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Room for the header, all of x and 20 bytes more, so the entry of y cannot fit. Only the soft
    // limit is lowered, which lets the test raise it again afterwards.
    small.rlim_cur = kUndoHeader.size() + entryX.size() + 20;
    setrlimit(RLIMIT_FSIZE, &small);
    TProcessResult deleted = RunCli({"delete", "--yes", ".A.Acme"});
    // The limit holds for the test process too, so it is lifted before the test or a later child
    // writes anything else.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(deleted.status, 1) << deleted.err;
    EXPECT_EQ(Lines(deleted.out), Strings{"Deleted inetOrgPerson: x.A.Acme"});
    EXPECT_NE(deleted.err.find("File too large; the entry of inetOrgPerson: y is not in it, so it "
                               "was not removed\n"),
              std::string::npos)
        << deleted.err;
    // The tree has four objects. With x gone, y, B and A are left.
    EXPECT_NE(deleted.err.find("Stopped: 1 leaf objects and 0 containers deleted; 3 left\n"),
              std::string::npos)
        << deleted.err;
    std::string undoFile = UndoFileOf(deleted);
    // Nothing of y stays in the file, not even the 20 bytes there was room for, so it ends on a
    // whole entry. The closing line is absent, which is what restore warns of below.
    EXPECT_EQ(FileText(undoFile), kUndoHeader + entryX);
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});

    TProcessResult restored = RunCli({"restore", undoFile});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(Lines(restored.out), Strings{"Restored inetOrgPerson: x.A.Acme"});
    EXPECT_NE(restored.err.find("warning: " + undoFile + ": ends without its closing line"),
              std::string::npos)
        << restored.err;
}

// The same limit met in the middle of a later batch: the entries that fitted are removed and
// logged, each in the journal and the undo file, and the first that did not is named.
TEST(CliUndo, AFileSizeLimitMidWayKeepsEveryRemovalMadeInBothFiles) {
    TWorkstationFixture workstation;
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    // With the container itself this makes 9001 objects, all users in one folder so that they are
    // removed in the order of their numbers.
    for (int user = 0; user < 9000; ++user) {
        entries +=
            UserEntry("cn=u" + std::to_string(user) + ",ou=Big,o=Acme", "u" + std::to_string(user));
    }
    workstation.WriteSingleTree("ACME_TREE", AcmeLdif(entries));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 500 * 1000;  // about 6,000 entries of the undo file
    setrlimit(RLIMIT_FSIZE, &small);
    TProcessResult deleted = RunCli({"delete", "--yes", ".Big.Acme"});
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(deleted.status, 1) << deleted.err;
    Strings lines = Lines(deleted.out);
    // More than 4096 lines shows that the deletion got well into the walk, and fewer than 9000
    // that the limit was met before its end.
    ASSERT_GT(lines.size(), 4096u);
    ASSERT_LT(lines.size(), 9000u);
    // Users count from 0 and go in order, so the number of lines is also the number of the next
    // user. After 6000 lines u5999 was the last one removed and u6000 is the one the reason must
    // name.
    std::string next = "inetOrgPerson: u" + std::to_string(lines.size());
    EXPECT_EQ(lines.back(),
              "Deleted inetOrgPerson: u" + std::to_string(lines.size() - 1) + ".Big.Acme");
    EXPECT_NE(deleted.err.find("File too large; the entry of " + next +
                               " is not in it, so it was not removed\n"),
              std::string::npos)
        << deleted.err;
    std::string undo = FileText(UndoFileOf(deleted));
    std::string journal = workstation.ReadFile("tree.journal.ldif");
    size_t undoEntries = 0;
    // The newline in front keeps the match to the start of a line. The first entry is counted too,
    // since the header before it ends with a newline.
    for (size_t at = undo.find("\ndn: "); at != std::string::npos;
         at = undo.find("\ndn: ", at + 1)) {
        ++undoEntries;
    }
    size_t records = 0;
    for (size_t at = journal.find("changetype: delete\n"); at != std::string::npos;
         at = journal.find("changetype: delete\n", at + 1)) {
        ++records;
    }
    // Log, undo file and journal must agree to the entry: a removal missing from one of them could
    // not be put back or would not be known.
    EXPECT_EQ(undoEntries, lines.size());
    EXPECT_EQ(records, lines.size());
    TProcessResult finish = RunCli({"delete", "--yes", ".Big.Acme"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    // The next run deletes what was left, the container included: after 6000 lines that is 3001.
    EXPECT_EQ(Lines(finish.out).size(), 9001 - lines.size());
}

// Every whole entry is restored; a last one cut off is named and skipped. A file from before
// entries ended with a blank line is read as it stands.
TEST(CliUndo, RestoreTakesEveryWholeEntryAndSkipsOneCutOff) {
    // Restore works from the end of the file to its start, so Q, written last, comes first.
    const Strings both = {"Restored organizationalUnit: Q.Acme",
                          "Restored organizationalUnit: P.Acme"};
    const Strings onlyP = {"Restored organizationalUnit: P.Acme"};
    struct TCase {
        std::string name;
        std::string text;
        Strings restored;
        std::string warning;  // after "warning: PATH"; empty for none
    };
    const TCase cases[] = {
        {"closed.ldif", kUndoHeader + kEntryP + "\n" + kEntryQ + "\n# end\n", both, ""},
        {"cut-value.ldif", kUndoHeader + kEntryP + "\n" + kEntryQ + "description:: dmFs", onlyP,
         ": line 8: the last entry is cut off; it is skipped"},
        {"cut-line.ldif", kUndoHeader + kEntryP + "\ndn: ou=Q,o=Acme\nobjectClass: top\n", onlyP,
         ": line 8: the last entry is cut off; it is skipped"},
        {"unclosed.ldif", kUndoHeader + kEntryP + "\n" + kEntryQ + "\n", both,
         ": ends without its closing line \"# end\": the deletion that wrote it did not finish"},
        {"before.ldif", "version: 1\n\n" + kEntryP + "\n" + kEntryQ, both, ""},
    };
    // Each case needs a fresh tree, since P and Q from the case before would make the next restore
    // fail.
    for (const TCase& c : cases) {
        TWorkstationFixture workstation;
        WriteAcmeWorkstation(workstation);
        workstation.AddFile(c.name, c.text);
        std::string path = workstation.Folder() + "/" + c.name;
        TProcessResult result = RunCli({"restore", path});
        // A warning does not change the status: restoring every whole entry counts as success.
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(Lines(result.out), c.restored) << c.name;
        std::string warning =
            c.warning.empty() ? "" : "treefell-cli: warning: " + path + c.warning + "\n";
        EXPECT_EQ(result.err, warning) << c.name;
    }
}

// An entry kept twice (read before its removal, then as the removal found it) is restored
// once, as it was last.
TEST(CliUndo, AnEntryKeptTwiceIsRestoredAsItWasLast) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    // Q stands before and after P. It is restored first, so the place of its last copy decides the
    // order as well as its values; going by the first copy, P would come back before Q.
    workstation.AddFile("twice.ldif", kUndoHeader + kEntryQ + "description: read\n\n" + kEntryP +
                                          "\n" + kEntryQ + "description: removed\n\n# end\n");
    TProcessResult result = RunCli({"restore", workstation.Folder() + "/twice.ldif"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Restored organizationalUnit: Q.Acme",
                                          "Restored organizationalUnit: P.Acme"}));
    // A listing shows only class and name, so the journal is read to see which description was
    // written.
    std::string journal = workstation.ReadFile("acme.journal.ldif");
    EXPECT_NE(journal.find("description: removed\n"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("description: read\n"), std::string::npos) << journal;
}

// A program that ends the moment a removal is made, before its line or anything else, has the
// entry in the undo file already: restore puts back everything it removed. The line of x,
// made in the same batch, was not written yet either.
TEST(CliUndo, AnEntryRemovedJustBeforeTheProgramDiedIsInTheUndoFile) {
    TWorkstationFixture workstation;
    // The fault ends the program with status 77 straight after y is removed, which leaves it no
    // chance to write lines or close the undo file.
    WriteAcmeWorkstation(workstation, R"(, "faults": {"exitAfterRemove": {"y.B.A.Acme": 77}})");
    std::string undoFile = workstation.Folder() + "/died.ldif";
    TProcessResult died = RunCli({"delete", "--yes", "--undo-file", undoFile, ".A.Acme"});
    EXPECT_EQ(died.status, 77) << died.err;
    EXPECT_EQ(died.out, "");
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{});
    // Both entries are whole, each with its blank line, but there is no closing line. An entry
    // therefore has to reach the file before its removal is made.
    EXPECT_EQ(FileText(undoFile),
              kUndoHeader + "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\n\n" +
                  "dn: cn=y,ou=B,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: y\nsn: y\n\n");

    TProcessResult restored = RunCli({"restore", undoFile});
    EXPECT_EQ(restored.status, 0) << restored.err;
    // B and A were not reached before the program ended, so the two users are all there is to put
    // back, and their containers are still there to take them.
    EXPECT_EQ(Lines(restored.out),
              (Strings{"Restored inetOrgPerson: y.B.A.Acme", "Restored inetOrgPerson: x.A.Acme"}));
    EXPECT_EQ(ListedObjects(".B.A.Acme"), Strings{"inetOrgPerson: y"});
}

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// A deletion of .A.Acme that must not start, the reason naming `reason`.
void ExpectRefusedDeletion(const Strings& extra, const std::string& reason) {
    Strings args = {"delete", "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(".A.Acme");
    TProcessResult result = RunCli(args);
    EXPECT_EQ(result.status, 2) << reason;
    EXPECT_EQ(result.out, "") << reason;
    EXPECT_TRUE(result.err.starts_with("treefell-cli: no undo file, so nothing was deleted: "))
        << result.err;
    // Only a part of the message is looked for, so callers can give just the words that set their
    // case apart.
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    EXPECT_EQ(ListedObjects(".A.Acme"), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
}

void MakeFolder(const std::string& folder, mode_t mode) {
    std::filesystem::create_directories(folder);
    // The mode is set on its own because the umask limits what create_directories gives. This also
    // resets a folder that exists already, which the tests use to open and close the same one.
    ASSERT_EQ(chmod(folder.c_str(), mode), 0) << folder;
}

// An undo file as another user could leave it: it adds an entry with a password.
const std::string kBackdoor =
    "version: 1\n\ndn: cn=backdoor,o=Acme\nobjectClass: inetOrgPerson\ncn: backdoor\n"
    "sn: B\nuserPassword: secret\n";

void ExpectRefusedRestore(const std::string& path, const std::string& reason) {
    TProcessResult result = RunCli({"restore", path});
    EXPECT_EQ(result.status, 2) << reason;
    EXPECT_EQ(result.out, "") << reason;
    // The whole of standard error is compared, so `reason` must be the complete text after the
    // path.
    EXPECT_EQ(result.err, "treefell-cli: " + path + ": " + reason + "\n");
    EXPECT_EQ(ListedObjects(".Acme"), (Strings{"inetOrgPerson: Admin", "organizationalUnit: A"}));
}

}  // namespace

TEST(CliUndo, ADeletionWritesNoUndoFileWhereOthersMayWrite) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string state = workstation.Folder() + "/state";
    const std::string writable = " may be written by group or others";
    struct TCase {
        std::string folder;  // made with `mode`, its parents with 0700
        mode_t mode;
        Strings args;
        std::string reason;
    };
    // Each folder from the state home down to undo is opened in turn, then the folder of a file
    // named with --undo-file. The modes differ so that write permission for the group alone (0770)
    // and for others alone (0702) is each enough to refuse.
    const TCase cases[] = {
        {state, 0777, {}, state + ": the folder" + writable},
        {state + "/treefell", 0770, {}, state + "/treefell: the folder" + writable},
        {state + "/treefell/undo", 0702, {}, state + "/treefell/undo: the folder" + writable},
        {workstation.Folder() + "/open",
         0777,
         {"--undo-file", workstation.Folder() + "/open/u.ldif"},
         workstation.Folder() + "/open: the folder" + writable},
    };
    for (const TCase& c : cases) {
        // All three folders are made and closed first and the case's own is opened last, so just
        // one folder is open and the reason has to name that one.
        MakeFolder(state + "/treefell/undo", 0700);
        MakeFolder(state + "/treefell", 0700);
        MakeFolder(state, 0700);
        MakeFolder(c.folder, c.mode);
        ExpectRefusedDeletion(c.args, c.reason);
        ASSERT_EQ(chmod(c.folder.c_str(), 0700), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(workstation.Folder() + "/open/u.ldif"));
    EXPECT_EQ(FilesIn(UndoFolder(workstation)), 0u);
    // In a sticky folder, as /tmp is, nobody else can take the file away.
    MakeFolder(workstation.Folder() + "/shared", 01777);
    TProcessResult result = RunCli(
        {"delete", "--yes", "--undo-file", workstation.Folder() + "/shared/u.ldif", ".A.Acme"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Entries(workstation.Folder() + "/shared/u.ldif").size(), 4u);
}

TEST(CliUndo, ADeletionWritesNoUndoFileInAFolderOfAnotherUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string treefell = workstation.Folder() + "/state/treefell";
    MakeFolder(treefell + "/undo", 0700);
    // The mode stays 0700, so the owner is the only ground for refusing. The undo folder below
    // still belongs to root, which shows that the parent is checked too.
    ASSERT_EQ(chown(treefell.c_str(), kOtherUser, 0), 0);
    ExpectRefusedDeletion({}, treefell + ": the folder belongs to another user (uid 65534)");
    // Given back first, so that in the second case only the folder named with --undo-file has
    // another owner.
    ASSERT_EQ(chown(treefell.c_str(), 0, 0), 0);
    const std::string theirs = workstation.Folder() + "/theirs";
    MakeFolder(theirs, 0755);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, 0), 0);
    ExpectRefusedDeletion({"--undo-file", theirs + "/u.ldif"},
                          theirs + ": the folder belongs to another user (uid 65534)");
}

TEST(CliUndo, RestoreRefusesAnUndoFileOthersMayHaveWritten) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string path = workstation.Folder() + "/backdoor.ldif";
    workstation.AddFile("backdoor.ldif", kBackdoor);
    // Write permission for both, for the group alone and for others alone: each one is enough.
    for (mode_t mode : {0666, 0620, 0602}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ExpectRefusedRestore(path,
                             "the undo file may be written by group or others; allow only its "
                             "owner to write (chmod go-w)");
    }
    if (geteuid() == 0) {
        // The loop leaves the file at 0602. Closing it first makes the owner the only reason left
        // to refuse it.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        ASSERT_EQ(chown(path.c_str(), kOtherUser, 0), 0);
        ExpectRefusedRestore(
            path,
            "the undo file belongs to another user (uid 65534); only the user's own is "
            "trusted");
        ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    }
    // Others may read the user's own file: that is for the user to decide.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // The same contents that were refused above are now accepted, so the refusals came from mode
    // and owner and not from what the file says.
    TProcessResult result = RunCli({"restore", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), Strings{"Restored inetOrgPerson: backdoor.Acme"});
}

TEST(CliUndo, BinaryValuesHoldingNulBytesComeBackByteForByte) {
    TWorkstationFixture workstation;
    const std::string user = BinaryUserEntry("cn=bin,ou=A,o=Acme", "bin");
    workstation.WriteSingleTree("ACME_TREE", AcmeLdif(OuEntry("ou=A,o=Acme", "A") + user));
    TProcessResult deleted = RunCli({"delete", "--yes", ".A.Acme"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    std::string first = UndoFileOf(deleted);
    Strings removed = Entries(first);
    ASSERT_EQ(removed.size(), 2u);
    // An entry from the undo file ends after its last line, while the text in `user` also has the
    // blank line that follows it.
    EXPECT_EQ(removed[0] + "\n", user);

    TProcessResult restored = RunCli({"restore", first});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(Lines(restored.out), (Strings{"Restored organizationalUnit: A.Acme",
                                            "Restored inetOrgPerson: bin.A.Acme"}));
    // The journal kept the values whole: a new process deletes the same entries again.
    TProcessResult again = RunCli({"delete", "--yes", ".A.Acme"});
    ASSERT_EQ(again.status, 0) << again.err;
    // No sorting is needed here, unlike in the test of the larger subtree: A holds a single user,
    // so the order of removal cannot change.
    EXPECT_EQ(Entries(UndoFileOf(again)), removed);
}
