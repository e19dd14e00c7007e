#pragma once
// Fills a memory tree from an LDIF file of entries, in file order. Ancestors of a suffix
// that no record describes are made as containers.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "NTypes.h"
#include "TLdifReader.h"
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

// The entry one record describes, or the reason it is none.
struct TLdifEntry {
    std::string dn;
    std::string baseClass;
    std::string problem;
};

// `firstRecord`: the record may begin with a version line. A record of that line alone is
// no entry and no problem: its DN is empty.
TLdifEntry ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord);
// The entry's name, or the reason it has none a client can hand out.
std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name);
