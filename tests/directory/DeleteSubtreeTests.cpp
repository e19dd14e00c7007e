// The deletion routine with an undo file: each entry is in the file before its line, a file
// that takes no more stops the deletion, and the file and its folder are made safely.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "TDirectoryTest.h"
#include "TestFiles.h"
#include "undo/DSUndo.h"

namespace {

using DeleteSubtreeTest = TDirectoryTest;

const std::string kHeader = std::string("version: 1\n") + kUndoEndsMarked + "\n\n";
const std::string kEntryX = "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\n\n";

struct TLineCheck {
    const TUndoFile* undo = nullptr;
    size_t removed = 0;
    std::vector<std::string> failures;
};

// The ACME tree of A (x, and B holding y) and an undo file for deleting .A.Acme.
class DeleteWithUndoTest : public TDirectoryTest {
protected:
    void SetUp() override {
        TDirectoryTest::SetUp();
        StartAcme(kLdifAcmeAxBy);
        std::string problem;
        ASSERT_TRUE(undo.Create("ACME", ".A.Acme", problem)) << problem;
        check.undo = &undo;
    }

    TUndoFile undo;
    TLineCheck check;
};

// At each line, the file already holds every entry removed so far, this one included (and
// those of the rest of its batch).
bool CheckFileBeforeLine(const TDeleteLine& line, void* userData) {
    auto& check = *static_cast<TLineCheck*>(userData);
    check.removed += line.code == 0 ? 1 : 0;
    size_t held = EntriesIn(FileText(check.undo->Path()));
    if (held < check.removed) {
        check.failures.push_back(line.text + ": " + std::to_string(held) + " entries held");
    }
    return true;
}

TEST_F(DeleteWithUndoTest, EachRemovedEntryIsInTheUndoFileBeforeItsLine) {
    TDeleteHooks hooks;
    hooks.line = CheckFileBeforeLine;
    bool stop = false;
    EXPECT_TRUE(DSDeleteSubtree(ctx, ".A.Acme", 0, hooks, &undo, stop, &check));
    EXPECT_EQ(check.failures, std::vector<std::string>{});
    EXPECT_EQ(check.removed, 4u);
    EXPECT_TRUE(undo.Problem().empty());

    std::string text = FileText(undo.Path());
    EXPECT_TRUE(text.starts_with(kHeader + "dn: cn=x,ou=A,o=Acme\n")) << text;
    EXPECT_TRUE(text.ends_with("\ndn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n\n"))
        << text;
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(stat(undo.Path().c_str(), &file), 0);
    ASSERT_EQ(stat(DSUndoFolder().c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::path(undo.Path()).parent_path(), DSUndoFolder());
}

TEST_F(DeleteSubtreeTest, TheUndoFolderFollowsTheStateHomeOnlyWhenItIsAbsolute) {
    EXPECT_EQ(DSUndoFolderFrom("/s", "/h"), "/s/treefell/undo");
    EXPECT_EQ(DSUndoFolderFrom("state", "/h"), "/h/.local/state/treefell/undo");
    EXPECT_EQ(DSUndoFolderFrom("", "/h"), "/h/.local/state/treefell/undo");
    EXPECT_EQ(DSUndoFolderFrom("", "home"), "");
}

TEST_F(DeleteSubtreeTest, HostileNamesGiveShortSafeFileNamesThatNeverMeet) {
    const std::string hostile[] = {"../../etc/x", std::string(".a\x01\n/b\0c", 9),
                                   std::string(300, 'L') + "/" + std::string(300, '.'), "."};
    std::set<std::string> paths;
    for (const std::string& name : hostile) {
        for (int twice = 0; twice < 2; ++twice) {
            TUndoFile undo;
            std::string problem;
            ASSERT_TRUE(undo.Create(name, name, problem)) << problem;
            // The second takes the next number: the name taken is no problem of a file made.
            EXPECT_EQ(problem, "");
            std::filesystem::path path(undo.Path());
            EXPECT_EQ(path.parent_path(), DSUndoFolder());
            std::string base = path.filename().string();
            EXPECT_LE(base.size(), 160u) << base;
            EXPECT_EQ(base.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789=_-."),
                      std::string::npos)
                << base;
            EXPECT_FALSE(base.starts_with(".")) << base;
            paths.insert(undo.Path());
        }
    }
    EXPECT_EQ(paths.size(), 8u);
}

}  // namespace

TEST_F(DeleteWithUndoTest, AnUndoFileThatTakesNoMoreStopsBeforeThatRemovalAndSaysWhose) {
    TDeleteHooks hooks;
    hooks.line = [](const TDeleteLine& line, void* userData) {
        static_cast<TLineCheck*>(userData)->failures.push_back(line.text);
        return true;
    };
    // Files may grow to the header and one entry (and the journal to its first removal): the
    // undo file's second entry does not fit.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = kHeader.size() + kEntryX.size() + 20;
    setrlimit(RLIMIT_FSIZE, &small);
    bool stop = false;
    bool removed = DSDeleteSubtree(ctx, ".A.Acme", 0, hooks, &undo, stop, &check);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(removed);
    EXPECT_TRUE(stop);
    // The object whose entry could not be kept is neither removed nor logged.
    EXPECT_EQ(check.failures, std::vector<std::string>{"Deleted inetOrgPerson: x.A.Acme"});
    EXPECT_NE(undo.Problem().find("the entry of inetOrgPerson: y is not in it, so it was not "
                                  "removed"),
              std::string::npos)
        << undo.Problem();
    EXPECT_EQ(FileText(undo.Path()), kHeader + kEntryX);
    EXPECT_EQ(ListNames(ctx, ".A.Acme"), std::vector<std::string>{"B"});
    EXPECT_EQ(ListNames(ctx, ".B.A.Acme"), std::vector<std::string>{"y"});
}

// An entry is kept before its removal is tried: one the directory refuses is in the file too.
TEST_F(DeleteSubtreeTest, AnEntryIsInTheUndoFileBeforeItsRemovalIsTried) {
    StartAcme(kLdifAcmeAxBy, R"({"remove": {"y.B.A.Acme": -302}})");
    std::string path;
    {
        TUndoFile undo;
        std::string problem;
        ASSERT_TRUE(undo.Create("ACME", ".A.Acme", problem)) << problem;
        path = undo.Path();
        TDeleteHooks hooks;
        hooks.line = [](const TDeleteLine&, void*) { return true; };
        bool stop = false;
        EXPECT_FALSE(DSDeleteSubtree(ctx, ".A.Acme", 0, hooks, &undo, stop, nullptr));
        EXPECT_TRUE(undo.Problem().empty()) << undo.Problem();
    }
    std::string text = FileText(path);
    EXPECT_NE(text.find("\ndn: cn=y,ou=B,ou=A,o=Acme\n"), std::string::npos) << text;
    // Closed, the file ends with its closing line after the last entry's blank line.
    EXPECT_TRUE(text.ends_with(std::string("\n\n") + kUndoClosing + "\n")) << text;
    EXPECT_EQ(ListNames(ctx, ".B.A.Acme"), std::vector<std::string>{"y"});
}

// An entry that cannot be read is not removed: the deletion stops there, naming it.
TEST_F(DeleteWithUndoTest, AnEntryThatCannotBeReadStopsTheDeletionBeforeItsRemoval) {
    // The tree's LDIF file changed since it was loaded: its records are read from it no more.
    std::ofstream(station.Folder() + "/tree.ldif", std::ios::app) << "\n";
    std::vector<std::string> lines;
    TDeleteHooks hooks;
    hooks.line = [](const TDeleteLine& line, void* userData) {
        static_cast<std::vector<std::string>*>(userData)->push_back(line.text);
        return true;
    };
    bool stop = false;
    EXPECT_FALSE(DSDeleteSubtree(ctx, ".A.Acme", 0, hooks, &undo, stop, &lines));
    EXPECT_TRUE(stop);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_TRUE(undo.Problem().starts_with("the entry of inetOrgPerson: x cannot be read ("))
        << undo.Problem();
    EXPECT_TRUE(
        undo.Problem().ends_with("), so it is not in " + undo.Path() + " and was not removed"))
        << undo.Problem();
    EXPECT_EQ(FileText(undo.Path()), kHeader);
    EXPECT_EQ(ListNames(ctx, ".A.Acme"), (std::vector<std::string>{"x", "B"}));
}
