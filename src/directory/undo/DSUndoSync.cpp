// The undo file's syncs: the entries kept for the next removals written with one write and
// synced, on a thread of their own when they are many, so that the deletion reads the next
// entries while the disk works. Only once the sync is done are their removals sent.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "DSUndo.h"
#include "WriteAll.h"

namespace {

// Fewer bytes than this are synced where they are handed over: a thread would cost more than
// what it lets go on meanwhile.
constexpr size_t kBackgroundBytes = 64 * 1024;

std::string SystemReason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

}  // namespace

std::string_view TUndoFile::SyncingLabel(size_t index) const {
    size_t start = index > 0 ? syncingEnds[index - 1].label : 0;
    return std::string_view(syncingLabels).substr(start, syncingEnds[index].label - start);
}

bool TUndoFile::Sync(size_t& kept) {
    StartSync();
    return FinishSync(kept);
}

void TUndoFile::StartSync() {
    if (Syncing() || writeFailed || unsyncedEnds.empty()) {
        return;
    }
    // The buffers trade places and keep their memory for the next entries.
    std::swap(unsynced, syncingBytes);
    std::swap(unsyncedEnds, syncingEnds);
    std::swap(unsyncedLabels, syncingLabels);
    unsynced.clear();
    unsyncedEnds.clear();
    unsyncedLabels.clear();
    syncDone.store(false, std::memory_order_relaxed);
    if (syncingBytes.size() >= kBackgroundBytes) {
        try {
            syncer = std::thread([this] { WriteAndSync(); });
            return;
        } catch (const std::system_error&) {
            // No thread: the sync is made here, as it would be for a few entries.
        }
    }
    WriteAndSync();
}

// Runs alone on the file and the entries taken: nothing else touches either until it is
// joined.
void TUndoFile::WriteAndSync() {
    syncWritten = 0;
    syncError = 0;
    syncWrote = WriteAll(file, syncingBytes, &syncWritten);
    if (!syncWrote || fdatasync(file) != 0) {
        syncError = errno;
    }
    syncDone.store(true, std::memory_order_release);
}

void TUndoFile::WaitForSync() {
    if (syncer.joinable()) {
        syncer.join();
    }
}

bool TUndoFile::FinishSync(size_t& kept) {
    kept = 0;
    if (!Syncing()) {
        return !writeFailed;
    }
    WaitForSync();
    if (!syncWrote) {
        kept = KeepWholeSyncing(syncWritten);
    } else {
        size += static_cast<off_t>(syncingBytes.size());
        kept = syncingEnds.size();
        // Only once synced may an entry be removed.
        if (syncError != 0) {
            writeFailed = true;
            writeProblem = SystemReason(path + " cannot be synced to disk", syncError) +
                           "; the entries kept up to that of " +
                           std::string(SyncingLabel(syncingEnds.size() - 1)) +
                           " may not be in it, so they were not removed";
            kept = 0;
        }
    }
    syncingBytes.clear();
    syncingEnds.clear();
    syncingLabels.clear();
    return !writeFailed;
}

// After a write of the entries synced that stopped after `written` bytes: the entries that
// fitted whole stay, synced, and the rest is cut off. How many stay.
size_t TUndoFile::KeepWholeSyncing(size_t written) {
    writeFailed = true;
    size_t kept = 0;
    while (kept < syncingEnds.size() && syncingEnds[kept].entry <= written) {
        ++kept;
    }
    std::string label(SyncingLabel(kept));
    writeProblem = SystemReason(path + " cannot be written", syncError);
    size_t whole = kept > 0 ? syncingEnds[kept - 1].entry : 0;
    if (ftruncate(file, size + static_cast<off_t>(whole)) != 0) {
        writeProblem += "; its last entry is cut off";
    }
    writeProblem += "; the entry of " + label + " is not in it, so it was not removed";
    size += static_cast<off_t>(whole);
    if (kept > 0 && fdatasync(file) != 0) {
        writeProblem = SystemReason(path + " cannot be synced to disk", errno) +
                       "; the entries kept up to that of " + std::string(SyncingLabel(kept - 1)) +
                       " may not be in it, so they were not removed";
        kept = 0;
    }
    return kept;
}
