// The deletion with removals in flight, through a store that holds each removal until its
// answer is taken and answers in a shuffled order: the log and the tree afterwards are those
// of one removal at a time, no container's removal is sent while one inside it is open, the
// undo file holds each entry before its removal is sent, and a stop waits for what is in
// flight.

#include <gtest/gtest.h>

#include "D_NW.h"
#include "NETWIN32.h"
#include "TDelayingStore.h"
#include "TDirectoryTest.h"
#include "TTestDesktop.h"
#include "TWorkstationFixture.h"
#include "TestFiles.h"
#include "internal/ClientState.h"
#include "undo/DSUndo.h"

namespace {

using TLines = std::vector<std::string>;

// Top holds two levels of containers with a few users each; the users f are refused by the
// workstation file's remove faults, so the containers above them are refused as not empty.
std::string Level(const std::string& dn, const std::string& ou, int depth) {
    std::string text = OuEntry(dn, ou);
    for (const char* user : {"a", "b", "c"}) {
        text += UserEntry(std::string("cn=") + user + "," + dn, user);
    }
    if (ou == "T-1-0" || ou == "T-0") {
        text += UserEntry("cn=f," + dn, "f");
    }
    for (int i = 0; depth < 3 && i < 3; ++i) {
        std::string child = ou + "-" + std::to_string(i);
        text += Level("ou=" + child + "," + dn, child, depth + 1);
    }
    return text;
}

const char* const kFaults = R"({"remove": {"f.T-1-0.T-1.T.Acme": -302, "f.T-0.T.Acme": -302}})";

struct TRun {
    TLines lines;
    TLines left;  // what the tree holds afterwards, container by container
    std::string undoText;
    TLines violations;
    size_t mostInFlight = 0;
    bool topRemoved = false;
    bool stopped = false;
};

struct TRunHooks {
    TRun& run;
    TUndoFile* undo;
    TDelayingStore* store;
    std::string undoPath;
    size_t stopAfter;  // lines, 0 for never
    TLines sentBeforeKept;
};

void ListAll(TContextHandle ctx, const std::string& container, TLines& into) {
    TNDSObj rec;
    TNWCode code = NDSObjOpen(ctx, container, rec);
    while (code == 0 && rec.objectCount > 0) {
        into.push_back(rec.objectName + container);
        if ((rec.objectInfo.flags & kObjectIsContainer) != 0) {
            ListAll(ctx, DSResolveName(container, rec.objectName), into);
        }
        code = NDSObjNext(rec);
    }
    NDSObjClose(rec);
}

// Deletes .T.Acme of a fresh tree. With `window` 0 the tree's own store answers each removal
// at once; otherwise the delaying store stands in front of it, keeping `keptAhead` entries
// synced ahead of its sends.
TRun Delete(uint32_t window, unsigned seed, bool keep, size_t stopAfter = 0,
            const std::string& faults = kFaults, uint32_t keptAhead = 0) {
    TTestDesktop desktop;
    TWorkstationFixture station;
    station.WriteAcme(AcmeLdif(Level("ou=T,o=Acme", "T", 1)), faults);
    TRun run;
    NWConnHandle = kNoConnection;
    EXPECT_EQ(NWInitClient(), 0);
    TDelayingStore* delaying = nullptr;
    if (window > 0) {
        EXPECT_TRUE(ClientWrapTreeStore("ACME", [&](std::unique_ptr<TDirectoryStore> inner) {
            auto store = std::make_unique<TDelayingStore>(std::move(inner), window, seed);
            delaying = store.get();
            delaying->keptAhead = keptAhead;
            return store;
        }));
    }
    TContextHandle ctx = 0;
    EXPECT_EQ(ClientCreateContext(&ctx), 0);
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    EXPECT_EQ(DSChangeCurrentTree(ctx, "ACME"), 0);
    {
        TUndoFile undo;
        std::string problem;
        if (keep) {
            EXPECT_TRUE(undo.Create("ACME", ".T.Acme", problem)) << problem;
        }
        TRunHooks hooks{run, keep ? &undo : nullptr, delaying, undo.Path(), stopAfter, {}};
        if (delaying != nullptr && keep) {
            // The entry must be in the file, synced, when its removal is sent.
            delaying->onSend = [&hooks](const std::string& dn) {
                if (FileText(hooks.undoPath).find("\ndn: " + dn + "\n") == std::string::npos) {
                    hooks.sentBeforeKept.push_back(dn);
                }
            };
        }
        TDeleteHooks deleteHooks;
        deleteHooks.line = [](const TDeleteLine& line, void* userData) {
            auto& hooks = *static_cast<TRunHooks*>(userData);
            hooks.run.lines.push_back(line.text);
            return hooks.stopAfter == 0 || hooks.run.lines.size() < hooks.stopAfter;
        };
        bool stop = false;
        run.topRemoved = DSDeleteSubtree(ctx, ".T.Acme", 0, deleteHooks, hooks.undo, stop, &hooks);
        run.stopped = stop;
        EXPECT_EQ(hooks.sentBeforeKept, TLines{});
        if (keep) {
            EXPECT_TRUE(undo.Problem().empty()) << undo.Problem();
        }
        run.undoText = keep ? FileText(undo.Path()) : "";
    }
    ListAll(ctx, ".Acme", run.left);
    if (delaying != nullptr) {
        run.violations = delaying->Violations();
        run.mostInFlight = delaying->MostInFlight();
    }
    ClientFreeContext(ctx);
    EXPECT_EQ(ClientLiveContexts(), 0);
    EXPECT_EQ(ClientLiveBuffers(), 0);
    ClientShutdown();
    NWConnHandle = kNoConnection;
    return run;
}

size_t CountStarting(const TLines& lines, const std::string& start) {
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(start, 0) == 0; }));
}

}  // namespace

TEST(DeleteInFlight, AWindowGivesTheLogAndTreeOfOneRemovalAtATime) {
    for (bool keep : {false, true}) {
        TRun once = Delete(0, 0, keep);
        // What the comparison stands on: removals made, refused, and refused up the chain.
        size_t leaves = CountStarting(once.lines, "Deleted inetOrgPerson: ");
        ASSERT_EQ(leaves, 39u);
        ASSERT_EQ(CountStarting(once.lines, "Error deleting inetOrgPerson: f"), 2u);
        ASSERT_EQ(CountStarting(once.lines, "Error deleting organizationalUnit: "), 3u);
        ASSERT_EQ(once.lines.back().rfind("Error deleting .T.Acme (", 0), 0u);
        for (uint32_t window : {1u, 2u, 8u, 256u}) {
            for (unsigned seed : {1u, 2u, 3u}) {
                // The third seed keeps entries synced well ahead of what the window sends.
                uint32_t keptAhead = seed == 3 ? 20 : 0;
                SCOPED_TRACE("window " + std::to_string(window) + ", seed " + std::to_string(seed) +
                             ", kept ahead " + std::to_string(keptAhead) + (keep ? ", undo" : ""));
                TRun run = Delete(window, seed, keep, 0, kFaults, keptAhead);
                EXPECT_EQ(run.lines, once.lines);
                EXPECT_EQ(run.left, once.left);
                EXPECT_EQ(run.undoText, once.undoText);
                EXPECT_EQ(run.violations, TLines{});
                // The leaf objects go out together, as many as the window lets.
                EXPECT_EQ(run.mostInFlight, std::min<size_t>(window, leaves));
                EXPECT_FALSE(run.topRemoved);
            }
        }
    }
}

TEST(DeleteInFlight, WithNothingRefusedTheContainerGoesLastOnceAllIsAnswered) {
    TRun once = Delete(0, 0, true, 0, "{}");
    ASSERT_TRUE(once.topRemoved);
    ASSERT_EQ(once.lines.back(), "Deleted .T.Acme");
    for (unsigned seed : {1u, 2u}) {
        TRun run = Delete(16, seed, true, 0, "{}");
        EXPECT_TRUE(run.topRemoved);
        EXPECT_EQ(run.lines, once.lines);
        EXPECT_EQ(run.left, TLines{"Admin.Acme"});
        EXPECT_EQ(run.violations, TLines{});
    }
}

// A stop sends nothing more but waits for what is in flight: each removal made has its line,
// and the undo file holds the entries of exactly the removals sent (a refused one among them),
// not of those kept ahead and never sent.
TEST(DeleteInFlight, AStopWithRemovalsInFlightLogsEachAnswerAndSendsNoMore) {
    TRun whole = Delete(0, 0, true);
    size_t total = whole.left.size() + CountStarting(whole.lines, "Deleted ");
    for (auto [seed, keptAhead] : {std::pair{1u, 0u}, {2u, 0u}, {3u, 0u}, {1u, 20u}, {2u, 20u}}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", kept ahead " + std::to_string(keptAhead));
        TRun run = Delete(8, seed, true, 5, kFaults, keptAhead);
        EXPECT_TRUE(run.stopped);
        EXPECT_FALSE(run.topRemoved);
        EXPECT_EQ(run.violations, TLines{});
        // Up to the window was in flight when the fifth line stopped it; each got its line.
        EXPECT_GE(run.lines.size(), 5u);
        EXPECT_LT(run.lines.size(), 5u + 8u);
        TLines prefix(whole.lines.begin(),
                      whole.lines.begin() + static_cast<std::ptrdiff_t>(run.lines.size()));
        EXPECT_EQ(run.lines, prefix);
        EXPECT_EQ(run.left.size() + CountStarting(run.lines, "Deleted "), total);
        EXPECT_EQ(EntriesIn(run.undoText), run.lines.size());
    }
}
