#pragma once
// Undo files: the writer a deletion keeps each entry in before its removal is made, the reader
// that takes back every whole entry, and the restore that adds them again.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "NTypes.h"

// The second line of an undo file, and its last line: a file that has the first shows where it
// ends. Each entry there is whole only when its blank line follows it, and the whole file
// only when the closing line ends it. Both are LDIF comments, so ldapadd takes the file too.
constexpr const char* kUndoEndsMarked =
    "# Each entry ends with a blank line, and the file with \"# end\".";
constexpr const char* kUndoClosing = "# end";

// The undo file of a deletion: "version: 1", the marker line, a blank line, then each entry
// as an LDIF record followed by a blank line, in the order removed, and last the closing
// line, written when the file is closed. Made with mode 0600, never over an existing file
// nor through a symbolic link.
class TUndoFile {
public:
    TUndoFile() = default;
    ~TUndoFile();
    TUndoFile(const TUndoFile&) = delete;
    TUndoFile& operator=(const TUndoFile&) = delete;

    // A new file in DSUndoFolder() (each missing folder made with mode 0700), named by tree,
    // container and the time in UTC. False with the reason when it cannot be made, or when
    // others may change the folder (DSCheckUndoFolder).
    bool Create(const std::string& tree, const std::string& container, std::string& problem);
    // The file the caller chose, which must not exist yet.
    bool CreateAt(const std::string& chosen, std::string& problem) {
        bool taken = false;
        return CreateAt(chosen, problem, taken);
    }
    // One entry as DSReadEntryRecord hands it out, kept before the entry is removed. Several
    // entries share one write and one sync: none of them may be removed before FinishSync
    // says it is kept, and those never synced are not written. False once a write has failed.
    bool AppendUnsynced(const std::string& entry, const std::string& label);
    // The entries AppendUnsynced took, written with one write and synced, in two halves so
    // that the next entries are read while the disk works: StartSync hands the entries taken
    // so far to a sync of their own (on a thread of its own when they are many), and
    // FinishSync waits for it. `kept` gets how many of them, from the first, are whole in the
    // file and synced: all of them when true; after a failed write, those that fitted before
    // it; when false, Problem() names the object by the `label` it was kept with.
    // AppendUnsynced takes the next entries meanwhile; StartSync does nothing until
    // FinishSync has taken the one before.
    void StartSync();
    bool FinishSync(size_t& kept);
    bool Syncing() const { return !syncing.ends.empty(); }
    // Whether FinishSync would not wait.
    bool SyncDone() const { return !syncer.joinable() || syncDone.load(std::memory_order_acquire); }
    // Forgets the entries AppendUnsynced holds, unwritten: their removals are not to be sent.
    void DropUnsynced();
    // The entry as its removal handed it back, when that differs from what AppendUnsynced
    // kept: its true last state, which a restore takes in place of the earlier one. Only while
    // no sync runs.
    bool AppendLastState(const std::string& entry, const std::string& label);
    // The entry of `label` could not be read, so it is not removed: Problem() says so.
    void Unreadable(const std::string& label, const std::string& reason);
    // Where the next entry kept will begin: after the whole entries written, those being
    // synced and those AppendUnsynced holds for the next StartSync.
    off_t Size() const {
        return size + static_cast<off_t>(syncing.bytes.size() + unsynced.bytes.size());
    }
    // Takes the entries from `end` on back out, synced: they were kept for removals that
    // were never made. False with the reason in Problem() when the file cannot be cut.
    bool CutBack(off_t end);
    // Entries kept for removals not made lie among those removed: Problem() says so.
    void HoldsUnremoved();
    bool IsOpen() const { return file >= 0; }
    const std::string& Path() const { return path; }
    const std::string& Problem() const { return writeProblem; }

private:
    bool CreateAt(const std::string& chosen, std::string& problem, bool& taken);
    // One entry written and synced at once; `what` ends the reason of a failure.
    bool WriteSynced(const std::string& entry, const std::string& what);
    size_t KeepWholeSyncing(size_t written);
    bool SyncAll(const std::string& what);
    // The file cannot be synced: nothing more goes into it, and Problem() names the last
    // entry kept of those the sync was for.
    void SyncFailed(std::string_view lastLabel, int error);
    void WriteAndSync();
    void WaitForSync();

    int file = -1;
    std::string path;
    off_t size = 0;      // of the whole entries written
    std::string record;  // reused for each entry

    // Entries kept and not yet synced, each with its blank line, and where each of them ends
    // in `bytes` and its label in `labels`, which holds them one after the other: no string
    // per entry.
    struct TKeptEntries {
        struct TEnd {
            size_t entry;
            size_t label;
        };
        std::string bytes;
        std::vector<TEnd> ends;
        std::string labels;

        std::string_view Label(size_t index) const;
        void Clear();
    };
    TKeptEntries unsynced;  // those AppendUnsynced took
    // Those StartSync took, while their sync runs; its outcome, read once the thread that ran
    // it is joined.
    TKeptEntries syncing;
    std::thread syncer;
    std::atomic<bool> syncDone{false};
    size_t syncWritten = 0;
    bool syncWrote = false;
    int syncError = 0;  // errno of the failed write or sync
    std::string writeProblem;
    bool writeFailed = false;  // the file may end in the middle: nothing more goes into it
};

// $XDG_STATE_HOME/treefell/undo when XDG_STATE_HOME is absolute, else
// ~/.local/state/treefell/undo; empty when neither place is absolute.
std::string DSUndoFolder();
std::string DSUndoFolderFrom(const std::string& stateHome, const std::string& home);

// Opens `undo` for deleting `container` from the context's tree, unless undo files are
// turned off: by the workstation file ("undo": false) or by the caller (`turnedOff`, for a
// dry run or when asked for none). The file is `chosen` when that is not empty, else a new
// one in DSUndoFolder(). False with the reason when it cannot be made or others may change
// its folder (DSUndoTrust.h), and then nothing may be deleted; `undo` stays closed when none
// is wanted.
bool DSOpenUndoFile(TContextHandle ctx, const std::string& container, const std::string& chosen,
                    bool turnedOff, TUndoFile& undo, std::string& problem);

struct TUndoEntry {
    std::string label;  // "Class: name", the name typeless as the deletion's log gives it
    std::string text;   // "dn:" and the user attributes
};

// Every entry of the file in file order (the order removed), or false with the reason
// ("file: line N: what") when the file cannot be read or any record is no entry: nothing is
// taken from a file that is not sound. Read as the LDIF loader reads: a regular file only,
// no symbolic link, no value given by URL, no NUL byte. A file that shows where it ends
// gives every whole entry; `warning` then says when its last entry was cut off (and is
// skipped) or its closing line is missing, and is empty otherwise.
bool DSReadUndoEntries(const std::string& path, std::vector<TUndoEntry>& entries,
                       std::string& warning, std::string& problem);

// One entry put back, or its plan, as the restore's log shows it.
struct TRestoreLine {
    TNWCode code;              // 0 when the entry was added, or would be
    const std::string& label;  // "Class: name"
    const std::string& text;   // "Restored …", "Error restoring … (…)", "Would restore …"
};

// Each entry's line; false stops the restore after it.
using TRestoreHook = bool (*)(const TRestoreLine& line, void* userData);

// Adds `entries` (as DSReadUndoEntries gives them) to the context's tree, parents before
// children, each with its line; of two entries with one DN only the later is added; with `dryRun`
// only the lines. True when every entry was added (or would be) and no line stopped the restore.
bool DSRestoreEntries(TContextHandle ctx, const std::vector<TUndoEntry>& entries, bool dryRun,
                      TRestoreHook hook, void* userData);
