// Programs on one tree at once: two deletions of the same container remove each object
// once, and programs that start meanwhile wait for the writer and never change the journal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

namespace {

// Several batches of removals each, so that two deletions take turns with the lock.
constexpr int kContainers = 5;
constexpr int kUsersEach = 2000;
constexpr size_t kObjectsBelowBig = kContainers * (kUsersEach + 1);

// OU=Big holds containers D0... that hold users u0...
void WriteBigWorkstation(TWorkstationFixture& workstation) {
    WriteAcmeWorkstation(workstation);
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    for (int d = 0; d < kContainers; ++d) {
        std::string container = "ou=D" + std::to_string(d) + ",ou=Big,o=Acme";
        entries += OuEntry(container, "D" + std::to_string(d));
        for (int u = 0; u < kUsersEach; ++u) {
            entries +=
                UserEntry("cn=u" + std::to_string(u) + "," + container, "u" + std::to_string(u));
        }
    }
    workstation.AddFile("acme.ldif", AcmeLdif(entries));
}

// The journal's records as dotted names (cn=u1,ou=D0,... -> u1.D0...), each with its count.
std::map<std::string, int> JournalRecords(const std::string& journal) {
    std::map<std::string, int> records;
    std::istringstream in(journal);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        EXPECT_EQ(line.rfind("dn: ", 0), 0u) << line;
        std::string dotted;
        std::istringstream rdns(line.substr(4));
        std::string rdn;
        while (std::getline(rdns, rdn, ',')) {
            dotted += (dotted.empty() ? "" : ".") + rdn.substr(rdn.find('=') + 1);
        }
        ++records[dotted];
        EXPECT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "changetype: delete");
    }
    return records;
}

// The objects a deletion printed as deleted ("Deleted inetOrgPerson: u1.D0.Big.Acme").
std::map<std::string, int> DeletedObjects(const Strings& lines, Strings& others) {
    std::map<std::string, int> deleted;
    for (const std::string& line : lines) {
        if (line.rfind("Deleted ", 0) == 0 && line.find(": ") != std::string::npos) {
            ++deleted[line.substr(line.find(": ") + 2)];
        } else if (line == "Deleted .Big.Acme") {
            continue;  // the container itself, counted from the journal
        } else {
            others.push_back(line);
        }
    }
    return deleted;
}

void ExpectEachOnce(const std::map<std::string, int>& counts) {
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(count, 1) << name;
    }
}

// The journal's lock held as a writer holds it, so that a test sees who waits for it.
class TWriterLock {
public:
    explicit TWriterLock(const std::string& path)
        : file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        struct stat status {};
        EXPECT_EQ(fstat(file, &status), 0);
        inode = status.st_ino;
        EXPECT_EQ(flock(file, LOCK_EX), 0);
    }
    ~TWriterLock() { close(file); }
    TWriterLock(const TWriterLock&) = delete;
    TWriterLock& operator=(const TWriterLock&) = delete;

    void Write(const std::string& text) {
        EXPECT_EQ(write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void Release() { EXPECT_EQ(flock(file, LOCK_UN), 0); }

    // Whether `count` processes came to wait for the lock within five seconds.
    bool AwaitWaiters(int count) const {
        const std::string inodeField = ":" + std::to_string(inode) + " ";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // A process waiting for a lock is listed with "->" before its lock.
            std::ifstream locks("/proc/locks");
            int waiters = 0;
            for (std::string line; std::getline(locks, line);) {
                waiters += line.find("->") != std::string::npos &&
                           line.find(inodeField) != std::string::npos;
            }
            if (waiters >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    int file = -1;
    ino_t inode = 0;
};

const Strings kAcmeAfterBig = {"inetOrgPerson: Admin"};

}  // namespace

// Two deletions and a reader at once: each object is removed once, and every start of the
// reader finds a whole journal.
TEST(CliJournal, TwoDeletionsOfOneContainerRemoveEachObjectOnce) {
    TWorkstationFixture workstation;
    WriteBigWorkstation(workstation);
    TProcessResult results[2];
    std::atomic<int> running = 2;
    int starts = 0;
    {
        // Both wait at their start until the lock is let go, so that their deletions meet.
        TWriterLock lock(workstation.Folder() + "/acme.journal.ldif");
        auto deletion = [&](TProcessResult& result) {
            result = RunCli({"delete", "--yes", ".Big.Acme"});
            --running;
        };
        std::thread first(deletion, std::ref(results[0]));
        std::thread second(deletion, std::ref(results[1]));
        EXPECT_TRUE(lock.AwaitWaiters(2));
        lock.Release();
        while (running > 0) {
            TProcessResult start = RunCli({"list", ".Acme"});
            EXPECT_EQ(start.status, 0);
            EXPECT_EQ(start.err, "");
            ++starts;
        }
        first.join();
        second.join();
    }
    RecordProperty("starts", starts);

    std::map<std::string, int> deleted;
    for (const TProcessResult& result : results) {
        Strings others;
        for (const auto& [name, count] : DeletedObjects(Lines(result.out), others)) {
            deleted[name] += count;
        }
        EXPECT_EQ(Lines(result.err), Strings{"Undo file: " + UndoFileOf(result)});
        // What the other removed first is no such entry here, never a second record: an
        // object, or a container it was about to list.
        for (const std::string& line : others) {
            EXPECT_TRUE(line.starts_with("Error deleting ") ||
                        line.starts_with("Error reading an object of "))
                << line;
            EXPECT_NE(line.find("(" + NWErrorText(kErrNoSuchEntry) + ")"), std::string::npos)
                << line;
        }
        EXPECT_EQ(result.status, others.empty() ? 0 : 1);
    }
    // OU=Big itself is removed by one of them only.
    EXPECT_TRUE(results[0].status == 1 || results[1].status == 1);
    EXPECT_NE(results[0].out.ends_with("Deleted .Big.Acme\n"),
              results[1].out.ends_with("Deleted .Big.Acme\n"));
    EXPECT_EQ(deleted.size(), kObjectsBelowBig);
    ExpectEachOnce(deleted);

    std::map<std::string, int> records = JournalRecords(workstation.ReadFile("acme.journal.ldif"));
    EXPECT_EQ(records.size(), kObjectsBelowBig + 1);  // and OU=Big itself
    ExpectEachOnce(records);
    EXPECT_EQ(records.count("Big.Acme"), 1u);
    for (const auto& [name, count] : deleted) {
        EXPECT_EQ(records.count(name), 1u) << name;
    }
    EXPECT_EQ(ListedObjects(".Acme"), kAcmeAfterBig);
}

TEST(CliJournal, StartsDuringADeletionLeaveTheJournalWhole) {
    TWorkstationFixture workstation;
    WriteBigWorkstation(workstation);
    std::atomic<bool> finished = false;
    TProcessResult deletion;
    std::thread deleter([&] {
        deletion = RunCli({"delete", "--yes", ".Big.Acme"});
        finished = true;
    });
    int starts = 0;
    while (!finished) {
        TProcessResult start = RunCli({"trees"});
        EXPECT_EQ(start.status, 0);
        EXPECT_EQ(start.err, "");
        ++starts;
    }
    deleter.join();
    RecordProperty("starts", starts);

    EXPECT_EQ(deletion.status, 0);
    EXPECT_EQ(Lines(deletion.err), Strings{"Undo file: " + UndoFileOf(deletion)});
    Strings others;
    std::map<std::string, int> deleted = DeletedObjects(Lines(deletion.out), others);
    EXPECT_EQ(others, Strings{});
    EXPECT_EQ(deleted.size(), kObjectsBelowBig);
    std::map<std::string, int> records = JournalRecords(workstation.ReadFile("acme.journal.ldif"));
    EXPECT_EQ(records.size(), kObjectsBelowBig + 1);
    ExpectEachOnce(records);
    for (const auto& [name, count] : deleted) {
        EXPECT_EQ(records.count(name), 1u) << name;
    }
    TProcessResult list = RunCli({"list", ".Acme"});
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(Lines(list.out), kAcmeAfterBig);
}

TEST(CliJournal, AStartWaitsForTheWriterAndLeavesItsRecordWhole) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation);
    const std::string record = "dn: cn=y,ou=B,ou=A,o=Acme\nchangetype: delete\n\n";
    TWriterLock writer(workstation.Folder() + "/acme.journal.ldif");
    writer.Write(record.substr(0, 20));
    TProcessResult start;
    std::thread reader([&] { start = RunCli({"list", ".B.A.Acme"}); });
    EXPECT_TRUE(writer.AwaitWaiters(1));
    writer.Write(record.substr(20));
    writer.Release();
    reader.join();
    EXPECT_EQ(start.status, 0);
    EXPECT_EQ(start.err, "");
    EXPECT_EQ(start.out, "");  // y is gone
    EXPECT_EQ(workstation.ReadFile("acme.journal.ldif"), record);
}
