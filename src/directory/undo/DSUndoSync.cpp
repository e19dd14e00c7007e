// The undo file's syncs: the entries kept for the next removals written with one write and
// synced, on a thread of their own when they are many, so that the deletion reads the next
// entries while the disk works. Only once the sync is done are their removals sent.

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "DSUndo.h"
#include "DSUndoReason.h"
#include "WriteAll.h"

namespace {

// Fewer bytes than this are synced where they are handed over: a thread would cost more than
// what it lets go on meanwhile.
constexpr size_t kBackgroundBytes = 64 * 1024;

}  // namespace

std::string_view TUndoFile::TKeptEntries::Label(size_t index) const {
    size_t start = index > 0 ? ends[index - 1].label : 0;
    return std::string_view(labels).substr(start, ends[index].label - start);
}

void TUndoFile::TKeptEntries::Clear() {
    bytes.clear();
    ends.clear();
    labels.clear();
}

void TUndoFile::StartSync() {
    if (Syncing() || writeFailed || unsynced.ends.empty()) {
        return;
    }
    // The two trade places: FinishSync left `syncing` empty, with its memory for the next
    // entries.
    std::swap(unsynced, syncing);
    syncDone.store(false, std::memory_order_relaxed);
    if (syncing.bytes.size() >= kBackgroundBytes) {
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
    syncWrote = WriteAll(file, syncing.bytes, &syncWritten);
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
    } else if (syncError != 0) {
        // Only once synced may an entry be removed.
        size += static_cast<off_t>(syncing.bytes.size());
        SyncFailed(syncing.Label(syncing.ends.size() - 1), syncError);
    } else {
        size += static_cast<off_t>(syncing.bytes.size());
        kept = syncing.ends.size();
    }
    syncing.Clear();
    return !writeFailed;
}

void TUndoFile::SyncFailed(std::string_view lastLabel, int error) {
    writeFailed = true;
    writeProblem = DSUndoSystemReason(path + " cannot be synced to disk", error) +
                   "; the entries kept up to that of " + std::string(lastLabel) +
                   " may not be in it, so they were not removed";
}

// After a write of the entries synced that stopped after `written` bytes: the entries that
// fitted whole stay, synced, and the rest is cut off. How many stay.
size_t TUndoFile::KeepWholeSyncing(size_t written) {
    writeFailed = true;
    size_t kept = 0;
    while (kept < syncing.ends.size() && syncing.ends[kept].entry <= written) {
        ++kept;
    }
    writeProblem = DSUndoSystemReason(path + " cannot be written", syncError);
    size_t whole = kept > 0 ? syncing.ends[kept - 1].entry : 0;
    if (ftruncate(file, size + static_cast<off_t>(whole)) != 0) {
        writeProblem += "; its last entry is cut off";
    }
    writeProblem += "; the entry of " + std::string(syncing.Label(kept)) +
                    " is not in it, so it was not removed";
    size += static_cast<off_t>(whole);
    if (kept > 0 && fdatasync(file) != 0) {
        SyncFailed(syncing.Label(kept - 1), errno);
        kept = 0;
    }
    return kept;
}
