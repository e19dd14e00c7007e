#pragma once
// Fills a memory tree from an LDIF file of entries, in file order. Ancestors of a suffix
// that no record describes are made as containers.

#include <sys/stat.h>

#include <string>

#include "NTypes.h"
#include "TMemoryTree.h"

// The LDIF file a tree was loaded from, kept open so that an entry's record can be read
// back, and what it was then: a file changed since is not read again.
struct TLdifSource {
    TLdifSource() = default;
    ~TLdifSource();
    TLdifSource(const TLdifSource&) = delete;
    TLdifSource& operator=(const TLdifSource&) = delete;

    int file = -1;
    struct stat loaded {};
};

// kErrStoreFailure when the file cannot be read or holds a record that is no entry; the
// reason (file, line, what was wrong) goes to ClientReportAt. Each entry keeps where its
// record lies in the file, which `source` keeps open.
TNWCode LoadLdif(const std::string& path, TMemoryTree& tree, TLdifSource& source);
