#pragma once
// The records of an LDIF file read and parsed on a thread of their own, handed to the loader
// in file order: a file of a million records is then parsed while the tree is built.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TDottedName.h"
#include "ldif/LdifEntry.h"
#include "ldif/TLdifReader.h"

// One record as the loader needs it: the entry it describes and its name, or the reason it
// is none, and where it lies in the file.
struct TParsedRecord {
    TLdifEntry entry;
    // When `problem` is empty and entry.dn is not: the entry's name, its first RDN and the
    // rest, which is only filled when it is not the record before's (sameParent).
    TRdn rdn;
    TDottedName parentName;
    bool sameParent = false;
    std::string problem;  // of the reader, ReadLdifEntry or LdifEntryName, in that order
    unsigned long line = 0;
    off_t offset = 0;
    size_t length = 0;
};

class TParsedLdif {
public:
    // Starts reading the open `file` (left open) from its beginning.
    TParsedLdif(int ldifFile, TLdifParsers parsers);
    // Stops the reading where it is.
    ~TParsedLdif();
    TParsedLdif(const TParsedLdif&) = delete;
    TParsedLdif& operator=(const TParsedLdif&) = delete;

    // The next record, valid until the next call; nullptr after the last. The reading stops
    // after a record with a problem, since the loader stops there.
    const TParsedRecord* Next();

private:
    struct TBatch {
        std::vector<TParsedRecord> records;
        size_t filled = 0;
        bool last = false;  // no record follows
    };

    void ReadAll();
    void Fill(TBatch& batch);
    // A batch for the reading to fill, or nullptr once it is to stop.
    TBatch* FreeBatch();

    // The reading's own, from record to record.
    TLdifReader ldif;
    TLdifParsers parsers;
    std::vector<TLdifLine> lines;
    std::string problem;
    bool firstRecord = true;
    bool afterEntry = false;  // the record before is an entry, named in `reading`
    TDottedName name;
    TDnReading reading;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<TBatch>> batches;
    std::vector<TBatch*> free;  // for the reading
    std::deque<TBatch*> full;   // for the loader, in file order
    bool stopping = false;
    // The loader's.
    TBatch* taking = nullptr;
    size_t taken = 0;  // of taking's records
    // Without a thread (none could be made), the loader fills each batch itself.
    bool threaded = false;
    std::thread thread;
};
