// treefell-cli delete killed with SIGKILL at random points on the built-in tree: restoring
// every undo file of the deletion, newest first, gives back the tree as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "CliKillLoop.h"
#include "CliTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// K holding two containers of users and users of its own, with values in base64.
std::string KillTree() {
    std::string entries = OuEntry("ou=K,o=Acme", "K");
    for (const std::string ou : {"K1", "K2"}) {
        std::string dn = "ou=" + ou + ",ou=K,o=Acme";
        entries += OuEntry(dn, ou);
        for (int i = 0; i < 10; ++i) {
            std::string cn = ou + "u" + std::to_string(i);
            entries += "dn: cn=" + cn + "," + dn + "\nobjectClass: inetOrgPerson\ncn: " + cn +
                       "\nsn: " + cn + "\ndescription:: w6l0w6k=\nmail: " + cn +
                       "@acme.example\n\n";
        }
    }
    for (int i = 0; i < 5; ++i) {
        std::string cn = "top" + std::to_string(i);
        entries += UserEntry("cn=" + cn + ",ou=K,o=Acme", cn);
    }
    return AcmeLdif(entries);
}

// Big holding containers of 1,000 users each, `objects` entries in all or a little more:
// many batches of removals.
std::string BatchesTree(size_t objects, size_t& entries) {
    std::string text = OuEntry("ou=Big,o=Acme", "Big");
    entries = 1;
    for (int branch = 0; entries < objects; ++branch) {
        std::string dn = "ou=b" + std::to_string(branch) + ",ou=Big,o=Acme";
        text += OuEntry(dn, "b" + std::to_string(branch));
        for (int user = 0; user < 1000; ++user) {
            text += UserEntry("cn=u" + std::to_string(user) + "," + dn, "u" + std::to_string(user));
        }
        entries += 1001;
    }
    return AcmeLdif(text);
}

// The objects whose removal records the journal holds after its first `from` bytes, as
// dotted names (cn=u1,ou=b0,... -> u1.b0...).
std::set<std::string> RemovedSince(const std::string& journal, size_t from) {
    std::set<std::string> removed;
    for (size_t at = from; at < journal.size();) {
        size_t end = journal.find("\n\n", at);
        std::string record = journal.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? journal.size() : end + 2;
        if (!record.starts_with("dn: ") ||
            record.find("\nchangetype: delete") == std::string::npos) {
            continue;
        }
        std::string dotted;
        std::string dn = record.substr(4, record.find('\n') - 4);
        for (size_t part = 0; part < dn.size();) {
            size_t comma = std::min(dn.find(',', part), dn.size());
            std::string rdn = dn.substr(part, comma - part);
            dotted += (dotted.empty() ? "" : ".") + rdn.substr(rdn.find('=') + 1);
            part = comma + 1;
        }
        removed.insert(dotted);
    }
    return removed;
}

// Where the next run's records begin: a last record that a kill cut off in the middle of a
// line is cut back by the next writer, which appends from the end of the last whole one.
size_t RecordsEnd(const std::string& journal) {
    if (journal.empty() || journal.back() == '\n') {
        return journal.size();
    }
    size_t blank = journal.rfind("\n\n");
    return blank == std::string::npos ? 0 : blank + 2;
}

}  // namespace

// Many batches, killed at random points: besides what the loop checks, no object a killed run
// printed as deleted lacks its record in the journal. TREEFELL_TEST_KILL_OBJECTS sets the
// tree's size (tests/kill-loops).
TEST(CliKill, KillsAmidBatchesLoseNothingAndEveryLineHasItsJournalRecord) {
    const char* asked = std::getenv("TREEFELL_TEST_KILL_OBJECTS");
    size_t entries = 0;
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE",
                                BatchesTree(asked != nullptr ? std::atol(asked) : 6000, entries));
    ExpectInterruptionsLoseNothing(
        workstation, ".Big.Acme", entries, WantedInterruptions(20),
        [&](const Strings& deleteArgs, std::chrono::microseconds took, std::mt19937& random,
            TProcessResult& result) {
            size_t before = RecordsEnd(workstation.ReadFile("tree.journal.ldif"));
            std::uniform_int_distribution<long> delay(0, took.count());
            result = RunCliKilledAfter(deleteArgs, std::chrono::microseconds(delay(random)));
            std::set<std::string> removed =
                RemovedSince(workstation.ReadFile("tree.journal.ldif"), before);
            // A kill in the middle of a write may cut its last line short: whole lines only.
            std::string whole = result.out.substr(0, result.out.rfind('\n') + 1);
            for (const std::string& line : Lines(whole)) {
                size_t name = line.find(": ");
                std::string object = name != std::string::npos ? line.substr(name + 2)
                                                               : line.substr(line.find('.') + 1);
                EXPECT_TRUE(line.starts_with("Deleted ") && removed.count(object) == 1) << line;
            }
            return result.status == -1;
        });
}

TEST(CliKill, RestoringEveryUndoFileNewestFirstGivesBackTheTreeAfterKillsAtRandomPoints) {
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE", KillTree());
    ExpectKillsLoseNothing(workstation, ".K.Acme", 28, 20);
}
