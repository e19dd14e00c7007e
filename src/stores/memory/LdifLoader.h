#pragma once
// Fills a memory tree from an LDIF file of entries, in file order. Ancestors of a suffix
// that no record describes are made as containers.

#include <sys/stat.h>

#include <string>

#include "NTypes.h"
#include "TMemoryTree.h"
#include "ldif/TLdifReader.h"

// The LDIF file a tree was loaded from, kept open so that an entry's record can be read
// back, and what it was then: a file changed since is not read again.
struct TLdifSource {
    TLdifSource() = default;
    ~TLdifSource();
    TLdifSource(const TLdifSource&) = delete;
    TLdifSource& operator=(const TLdifSource&) = delete;

    // The `length` bytes at `offset` into `bytes`, once the caller has checked the file is
    // still the one loaded; false with the reason. A deletion takes records in the order of
    // the file, so one read takes the file's next records with it, for those that follow.
    bool ReadBack(off_t offset, size_t length, std::string& bytes, std::string& problem);
    // Whether ReadBack has those bytes read already.
    bool Holds(off_t offset, size_t length) const {
        return offset >= aheadOffset &&
               static_cast<size_t>(offset - aheadOffset) + length <= ahead.size();
    }

    int file = -1;
    struct stat loaded {};
    std::string ahead;  // the bytes read last, from aheadOffset
    off_t aheadOffset = 0;
};

// kErrStoreFailure when the file cannot be read or holds a record that is no entry; the
// reason (file, line, what was wrong) goes to ClientReportAt. Each entry keeps where its
// record lies in the file, which `source` keeps open. `parsers`: kGeneralOnly loads the same
// tree without the plain parsers, to check them against.
TNWCode LoadLdif(const std::string& path, TMemoryTree& tree, TLdifSource& source,
                 TLdifParsers parsers = TLdifParsers::kPlainFirst);
