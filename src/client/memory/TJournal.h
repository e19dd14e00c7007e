#pragma once
// The removals from a tree since its LDIF file was written: LDIF change records
// ("changetype: delete") appended beside the file, so the same journal could be applied to
// a directory server with ldapmodify.

#include <string>

#include "NTypes.h"
#include "TLdifReader.h"
#include "TMemoryTree.h"

class TJournal {
public:
    explicit TJournal(std::string path) : path(std::move(path)) {}
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // Applies the journal's removals to `tree`. A last record cut off (a crash while it was
    // written) is dropped with a warning and cut from the file, so later records stay whole.
    TNWCode Replay(TMemoryTree& tree);
    // Appends the removal of `name` with one write(), before the caller removes it. There is
    // no fsync: a removal survives the program, not a power failure.
    TNWCode AppendRemoval(const TDottedName& name);

private:
    TNWCode ApplyRecord(const std::vector<TLdifLine>& lines, TMemoryTree& tree,
                        std::string& problem);
    TNWCode CutBackTo(long offset);

    std::string path;
    std::string separator;  // written before the next record when the file lacks a blank line
    int file = -1;
};

// acme.ldif -> acme.journal.ldif
std::string JournalPathFor(const std::string& ldifPath);
