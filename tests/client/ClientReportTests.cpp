// The client's one report function: every diagnostic reaches the sink, and a hold keeps
// lines back until whoever holds them decides.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ClientReport.h"
#include "TClientTest.h"

namespace {

// Collects the client's diagnostics in a list through the report sink and checks which lines
// arrive, how many and in what order. SetUp installs a sink that appends to the list, and TearDown
// takes it out again, because the sink refers to the fixture and must not outlive it. The tests
// provoke failures at the start and at a removal, then compare the reported lines with expected
// parts. The last test uses TReportHold directly and shows that lines under a hold reach the sink
// only when the outermost hold ends.
class ClientReportTest : public TClientTest {
protected:
    void SetUp() override {
        SetClientReportSink([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override {
        SetClientReportSink(nullptr);
        TClientTest::TearDown();
    }

    // Lines in the order they arrived. Tests that loop over cases clear the list at the start of
    // each pass.
    std::vector<std::string> reported;
};

TEST_F(ClientReportTest, EveryDiagnosticOfTheClientGoesToTheSinkAndNoneToStandardError) {
    struct TCase {
        const char* title;
        // Null stands for a workstation file that does not exist.
        const char* workstation;
        std::string journal;  // the tree's journal, when not empty
        // 0 marks the cases where the client only warns and starts all the same.
        TNWCode code;
        const char* said;  // a part of the one line reported
    };
    const TCase cases[] = {
        {"unreadable workstation file", nullptr, "", kErrClientNotStarted,
         "workstation.json: the workstation file cannot be read"},
        {"broken JSON", R"({"connections": [)", "", kErrClientNotStarted, "workstation.json: "},
        {"wrong shape", R"({"connections": 7})", "", kErrClientNotStarted, "workstation.json: "},
        {"missing LDIF file",
         R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "no.ldif"}}})", "",
         kErrClientNotStarted, "no.ldif: line 0: cannot be opened"},
        {"journal record for an object that is not there",
         R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "tree.ldif"}}})",
         "dn: cn=z,ou=A,o=Acme\nchangetype: delete\n\n", 0,
         "tree.journal.ldif: line 1: warning: \"cn=z,ou=A,o=Acme\" is not in the directory"},
        // libldap's LDIF routines would print their own finding in front of the reason.
        {"journal value that is not base64",
         R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "tree.ldif"}}})",
         "dn:: !!\nchangetype: delete\n\n", kErrClientNotStarted,
         "tree.journal.ldif: line 1: a line cannot be parsed"},
        {"journal cut in its last record",
         R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldif": "tree.ldif"}}})",
         "dn: cn=x,ou=A,o=Acme\nchangetype: delete\n\ndn: cn=y,ou=B,o", 0,
         "tree.journal.ldif: line 4: warning: the last record is cut off"},
        // Refused before any connection: the socket named is never reached.
        {"server tree whose password file others may read",
         R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldap": {"uri": "ldapi://%2Fnone",)"
         R"( "bindDN": "cn=Admin,o=Lab", "passwordFile": "lab.pw"}}}})",
         "", kErrBadCredentials, "lab.pw: the password file is open to group or others"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        reported.clear();
        workstation.AddFile("tree.ldif", kLdifAcmeAxBy);
        workstation.AddFile("lab.pw", "secret\n");
        // Mode 0644 lets group and others read the password file, which is what the last case is
        // refused for.
        chmod((workstation.Folder() + "/lab.pw").c_str(), 0644);
        if (!c.journal.empty()) {
            workstation.AddFile("tree.journal.ldif", c.journal);
        }
        workstation.WriteWorkstation(c.workstation != nullptr ? c.workstation : "");
        if (c.workstation == nullptr) {
            std::filesystem::remove(workstation.WorkstationPath());
        }
        // Standard error is captured although a sink is set, to show that nothing goes past the
        // sink.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientStart(0, 0), c.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Exactly one line is expected. The check is an ASSERT because the next one reads
        // reported[0].
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(c.said), std::string::npos) << reported[0];
        ClientShutdown();
        // A journal left here would be replayed in the next case that brings none of its own.
        // Where there is no journal, remove only returns false.
        std::filesystem::remove(workstation.Folder() + "/tree.journal.ldif");
    }
}

TEST_F(ClientReportTest, AJournalThatCannotBeWrittenIsReported) {
    StartOn(kLdifAcmeAxBy);
    // Made after the start, which therefore reports nothing, and the one line below comes from the
    // removal.
    std::filesystem::create_directory(workstation.Folder() + "/tree.journal.ldif");
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrStoreFailure);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("tree.journal.ldif: cannot be opened: "), std::string::npos)
        << reported[0];
    FreeContext();
    std::filesystem::remove(workstation.Folder() + "/tree.journal.ldif");
}

// A password file is opened as an LDIF file is: a FIFO would otherwise wait for a writer at
// the start. Should the start wait all the same, the test opens the FIFO's other end after
// two seconds, so that it fails rather than hangs.
TEST_F(ClientReportTest, APasswordFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    enum class TKind { kFifo, kLink, kDirectory };
    struct TCase {
        TKind kind;
        const char* said;
    };
    const TCase cases[] = {
        {TKind::kFifo, "lab.pw: the password file cannot be opened: it is a FIFO, not a regular"},
        {TKind::kLink, "lab.pw: the password file cannot be opened: it is a symbolic link"},
        {TKind::kDirectory, "lab.pw: the password file cannot be opened: it is a directory"},
    };
    const std::string path = workstation.Folder() + "/lab.pw";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.said);
        reported.clear();
        workstation.AddFile("secret.pw", "secret\n");
        // The link's target is a regular file with a private mode, so the link case can only be
        // refused for being a link.
        chmod((workstation.Folder() + "/secret.pw").c_str(), 0600);
        if (c.kind == TKind::kFifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == TKind::kLink) {
            ASSERT_EQ(symlink("secret.pw", path.c_str()), 0);
        } else {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "T"}], "trees": {"T": {"ldap": {"uri": "ldapi://%2Fnone",)"
            R"( "bindDN": "cn=Admin,o=Lab", "passwordFile": "lab.pw"}}}})");
        // Written by this thread and read by the rescuer, hence atomic.
        std::atomic<bool> started{false};
        std::thread rescuer([&] {
            // 40 waits of 50 ms make the two seconds. The flag is looked at before each wait, so
            // the thread ends soon after the start has returned.
            for (int i = 0; i < 40 && !started; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (started) {
                return;
            }
            // With O_NONBLOCK, opening a FIFO for writing fails at once if nobody reads it, so the
            // rescuer cannot hang itself. If the start is waiting in its open, this open releases
            // it, and the close gives it an end of file.
            if (int end = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); end >= 0) {
                close(end);
            }
        });
        TNWCode code = ClientStart(0, 0);
        // Set before the join, or each case would last the full two seconds.
        started = true;
        rescuer.join();
        // The checks come after the join: an ASSERT that returned while the thread was still
        // joinable would end the whole program.
        EXPECT_EQ(code, kErrBadCredentials);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(c.said), std::string::npos) << reported[0];
        ClientShutdown();
        // Removes the FIFO, the link itself and not its target, or the empty directory, so that
        // the next case can use the same path.
        std::filesystem::remove(path);
    }
}

TEST_F(ClientReportTest, HoldsKeepLinesBackAndHandThemOutwardInOrder) {
    {
        TReportHold outer;
        ClientReport("first");
        {
            TReportHold inner;
            // Both lines go to the inner hold. TakeLast takes "reason" out for good, and the end
            // of the inner hold passes "second" on to the outer one.
            ClientReport("second");
            ClientReport("reason");
            EXPECT_EQ(inner.TakeLast(), "reason");
        }
        // The inner hold has ended, but its line is now held by the outer one and not yet in the
        // sink.
        EXPECT_TRUE(reported.empty());
        ClientReport("third");
    }
    // The end of the outer hold releases its lines in the order of reporting. "reason" is missing
    // because it was taken.
    EXPECT_EQ(reported, (std::vector<std::string>{"first", "second", "third"}));

    // Taking from a hold without lines gives an empty string and is no error.
    TReportHold empty;
    EXPECT_EQ(empty.TakeLast(), "");
}

}  // namespace
