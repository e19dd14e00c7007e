#pragma once
// Fills a memory tree from an LDIF file of entries, in file order. Ancestors of a suffix
// that no record describes are made as containers.

#include <string>

#include "NTypes.h"
#include "TMemoryTree.h"

// kErrStoreFailure when the file cannot be read or holds a record that is no entry; the
// reason (file, line, what was wrong) goes to ClientReportAt.
TNWCode LoadLdif(const std::string& path, TMemoryTree& tree);
