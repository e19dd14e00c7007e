#pragma once
// The built-in directory: one tree loaded from an LDIF file and its journal of removals,
// held in memory. Removals persist through the journal, which other processes holding the
// same tree share.
//
// Removals sent are made a batch at a time, when an answer is first asked for: the journal's
// lock is taken once, and the batch's records go into the journal with one write, so that
// another process waits for at most one batch. A batch ends after kBatchRemovals removals or
// kBatchMilliseconds, whichever comes first; what a crash cuts short of it is in no file and
// was never answered.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LdifLoader.h"
#include "TDirectoryStore.h"
#include "TJournal.h"
#include "TMemoryTree.h"

class TMemoryStore : public TDirectoryStore {
public:
    // An empty `ldifPath` gives an empty directory. Without a user, CurrentUser fails.
    TMemoryStore(std::string ldifPath, std::optional<TDottedName> user, TDottedName defaultContext);

    // Reads the LDIF file and replays its journal: kErrStoreFailure, with the reason told through
    // ClientReport, when either cannot be used.
    TNWCode Load();

    TNWCode Find(const TDottedName& name, TDottedName& canonical, bool& container) override;
    TNWCode ListChildren(const TDottedName& container, TIterationHandle position,
                         const TAcceptObject& accept, TIterationHandle& next) override;
    TNWCode ReadEntryRecord(const TDottedName& name, std::string& entry, uint64_t* mark) override;
    TNWCode AddEntry(const std::string& entry) override;
    TNWCode CheckRemove(const TDottedName& name) override;
    TNWCode CurrentUser(TDottedName& name) override;
    TNWCode DefaultNameContext(TDottedName& context) override;
    TNWCode SendRemoval(const TRemovalRequest& request) override;
    int TakeAnswer(TRemovalAnswer& answer, int waitMilliseconds) override;
    uint32_t RemovalWindow() const override { return kBatchRemovals; }
    // A batch's worth, so that one sync of an undo file serves one batch.
    uint32_t KeptAhead() const override { return kBatchRemovals; }

    static constexpr uint32_t kBatchRemovals = 4096;
    static constexpr int kBatchMilliseconds = 20;

private:
    struct TSentRemoval {
        TDottedName name;  // empty when `entry` is known and its name plain (PlainNamed)
        bool keepEntry = false;
        uint64_t ticket = 0;
        TMemoryEntry* entry = nullptr;  // named `name` when sent, if known
    };

    // Makes the removals of `removals` from `first` on, up to a batch's bounds, and hands
    // their answers to `answers`: the index of the first one left. A container whose objects
    // are removed in the same batch is refused as not empty, so it is sent once they are
    // answered.
    size_t MakeBatch(const std::vector<TSentRemoval>& removals, size_t first,
                     std::deque<TRemovalAnswer>& answers);
    void MakeSent();  // every removal sent, in batches
    // What removing `name` would meet as the batch stands; `entryText`, when not null, gets
    // the entry's record if ReadEntryRecord did not hand it out.
    TNWCode CheckRemoval(const TSentRemoval& removal, std::string* entryText, TMemoryEntry*& entry);
    // The journal record of the removal of `entry`, which `removal` named, into `records`.
    void AddRemovalRecord(const TSentRemoval& removal, const TMemoryEntry* entry);
    // tree.Find, without the search for the name Find just gave out: the client names an
    // object by its canonical name right after it finds it, for a read and then a removal.
    TNWCode FindNamed(const TDottedName& name, TMemoryEntry*& entry);
    TMemoryEntry* Known(const TDottedName& name) const;
    // Find without the canonical name.
    TNWCode FindEntry(const TDottedName& name, TMemoryEntry*& entry);
    bool CatchUpDue(std::chrono::steady_clock::time_point now) const;
    TNWCode CatchUpNow(std::chrono::steady_clock::time_point now);
    // The name `removal` was sent with: its own, or that of its entry.
    const TDottedName& SentName(const TSentRemoval& removal);
    TNWCode ReadFromTree(const TDottedName& name, std::string& text, TMemoryEntry*& entry);
    // Sends the removal of an entry found: by the entry alone when its name is plain.
    void SendFound(TMemoryEntry* entry, bool keepEntry, uint64_t ticket);
    // Sends the removal of the entry read and marked `mark`, when the tree still holds it.
    bool SendMarked(uint64_t mark, bool keepEntry, uint64_t ticket);
    // Marks the entry read, for a removal sent by its mark.
    uint64_t Mark(TMemoryEntry* entry);
    TNWCode ReadFromEntry(TMemoryEntry& entry, std::string& text);
    bool SameLdifFile();
    TNWCode AddToTree(const TDottedName& name, const std::string& baseClass,
                      const std::string& entryText);
    TNWCode EntryText(const TMemoryEntry& entry, std::string& text);
    TNWCode ReadFromLdif(const TEntryRecord& record, std::string& bytes);

    std::string ldifPath;
    TLdifSource source;
    bool changeReported = false;  // the LDIF file changed since it was loaded: said once
    std::optional<TDottedName> user;
    TDottedName defaultContext;
    TMemoryTree tree;
    std::unique_ptr<TJournal> journal;
    std::vector<TSentRemoval> sent;       // not made yet
    std::deque<TRemovalAnswer> answered;  // made, and not yet taken
    TMemoryEntry* found = nullptr;        // the entry Find last gave out
    // The container of the entry FindEntry last found: a deletion names its objects one
    // container after another.
    TMemoryEntry* foundParent = nullptr;
    // What other processes appended is applied once each batch, before its first read, so
    // that the entries read for it are those of the tree as it is.
    bool caughtUp = false;
    std::chrono::steady_clock::time_point caughtUpAt;
    std::vector<TMemoryEntry*> batchEntries;  // of the batch being made, reused
    std::string records;                      // its journal records
    // The entry whose DN `recordParentDn` is, the parent of the last entry sent by itself.
    const TMemoryEntry* recordParent = nullptr;
    std::string recordParentDn;
    TDottedName entryName;  // SentName's, reused
    // The entries read and not yet sent, by mark, oldest first: a deletion sends its removals
    // in the order it read them, so those passed over are gone for good. Marks only grow, so
    // one from an earlier deletion never meets an entry of a later one.
    std::deque<std::pair<uint64_t, TMemoryEntry*>> marked;
    uint64_t lastMark = 0;
    static constexpr size_t kMarksKept = 65536;
    // A record read back and its lines, reused: a deletion reads one per removal.
    std::string readBytes;
    std::vector<TLdifLine> readLines;
};
