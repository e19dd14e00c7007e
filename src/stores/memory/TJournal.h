#pragma once
// The changes to a tree since its LDIF file was written: LDIF change records appended
// beside the file ("changetype: delete", and "changetype: add" with the whole entry for an
// entry put back), so the same journal could be applied to a directory server with
// ldapmodify.
//
// Several processes may hold the same tree. An advisory lock (flock) on the journal lets
// one write at a time: a reader holds it shared and never changes the file, a writer holds
// it exclusively around each change and first applies what others appended since it read.

#include <sys/types.h>

#include <string>
#include <vector>

#include "NTypes.h"
#include "TMemoryTree.h"
#include "ldif/LdapDn.h"
#include "ldif/TLdifReader.h"

// What a replay keeps from one removal to the next.
struct TJournalReplay {
    TDottedName name;                // the removal's, its strings reused for the next
    TDnReading reading;              // of the removals' DNs, into `name`
    TMemoryEntry* parent = nullptr;  // where the last removal was found, named parentName
    TDottedName parentName;
};

class TJournal {
public:
    explicit TJournal(std::string path) : path(std::move(path)) {}
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // Applies the journal's changes to `tree`. A last record cut off mid-way (a writer was
    // stopped) is not applied and is left for the next writer to cut back. Every failure here
    // and below is kErrStoreFailure, its reason told through ClientReport.
    TNWCode Replay(TMemoryTree& tree);
    // Takes the exclusive lock, making the file at the first change, and applies to `tree`
    // the records other processes appended since the last read; a last record cut off is
    // cut back. On success EndChange must follow.
    TNWCode BeginChange(TMemoryTree& tree);
    // Applies what other processes appended since the last read, taking the lock only when
    // the file has grown.
    TNWCode CatchUp(TMemoryTree& tree);
    // Adds the removal record of `name` to `records`, for AppendRecords.
    static void AddRemovalRecord(const TDottedName& name, std::string& records);
    // The same for the entry `type`=`value` below the entry whose DN is `parentDn` (empty at
    // the top): a batch removes siblings in a row, whose parent's DN is written once.
    static void AddRemovalRecord(std::string_view type, std::string_view value,
                                 std::string_view parentDn, std::string& records);
    // Appends the records with one write(), between BeginChange and EndChange and before the
    // caller makes their changes: all of them, or none on failure. There is no fsync: a
    // removal survives the program, not a power failure.
    TNWCode AppendRecords(const std::string& records);
    // Appends the addition of the entry `entryText` (LdifEntryText), the same way, before
    // the caller adds it; `record` gets where the record lies.
    TNWCode AppendAddition(const std::string& entryText, TEntryRecord& record);
    void EndChange();
    // The bytes of a record of this journal.
    TNWCode ReadRecord(const TEntryRecord& record, std::string& bytes);

private:
    // Applies the records of `in` from `readEnd` on; `writer`: the exclusive lock is held.
    TNWCode ReadOn(int in, TMemoryTree& tree, bool writer);
    std::string ApplyRemoval(const std::string& dn, unsigned long line, TMemoryTree& tree,
                             TJournalReplay& replay);
    std::string ApplyAddition(const std::vector<TLdifLine>& lines, const TLdifReader& reader,
                              TMemoryTree& tree);
    TNWCode Append(const std::string& record);
    TNWCode Open();                      // for writing, made at the first change
    TNWCode CheckSameFile(off_t& size);  // `size`: the file's
    void FindSeparator();

    std::string path;
    int file = -1;               // opened for writing at the first change, and kept
    bool identityKnown = false;  // a journal was read: the one below
    dev_t device = 0;
    ino_t inode = 0;
    off_t readEnd = 0;            // the records before this offset are in the tree
    unsigned long readLines = 0;  // the line breaks before readEnd
    off_t writtenEnd = -1;        // the end of this process's last record
    std::string separator;        // written before the next record when the file lacks a blank line
};

// acme.ldif -> acme.journal.ldif
std::string JournalPathFor(const std::string& ldifPath);
