#include "LdifLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "ClientReport.h"
#include "TParsedLdif.h"
#include "internal/DirectoryClasses.h"
#include "ldif/LdapDn.h"
#include "ldif/LdifEntry.h"
#include "ldif/TLdifReader.h"

namespace {

// Entries usually follow their siblings, so the parent of the previous entry is tried first.
struct TParentCache {
    TDottedName name;
    TMemoryEntry* entry = nullptr;
};

// A server's export begins with its suffix (dc=example,dc=com), whose ancestors no record
// describes: they are made as containers. A parent missing below an entry of the file is
// refused instead, since there a record was lost or comes after its children.
TMemoryEntry* FindParent(const TDottedName& parentName, TMemoryTree& tree) {
    TMemoryEntry* parent = nullptr;
    size_t missing = 0;
    while (tree.Find(TDottedName(parentName.begin() + static_cast<long>(missing), parentName.end()),
                     parent) != 0) {
        ++missing;
    }
    if (missing > 0 && parent != tree.Root() && !parent->implicit) {
        return nullptr;
    }
    for (size_t i = missing; i-- > 0;) {
        parent = tree.Add(parent, parentName[i], ImplicitClass(parentName[i].type));
        parent->implicit = true;
    }
    return parent;
}

std::string AddEntry(const TParsedRecord& record, TMemoryTree& tree, TParentCache& cache) {
    const TLdifEntry& entry = record.entry;
    // Each entry keeps its record's length in 32 bits, to be read back for an undo file.
    if (record.length > UINT32_MAX) {
        return "the record of " + QuotedDn(entry.dn) + " is longer than 4 GiB";
    }
    // The cache holds the parent of the entry before (made at the first entry, which follows
    // none): a record of the same parent needs no comparison of names.
    if (cache.entry == nullptr || (!record.sameParent && cache.name != record.parentName)) {
        cache.name = record.parentName;
        cache.entry = FindParent(cache.name, tree);
        if (cache.entry == nullptr) {
            return "the parent of " + QuotedDn(entry.dn) + " is not an earlier entry";
        }
    }
    TMemoryEntry* added = tree.Add(cache.entry, record.rdn, entry.baseClass);
    if (added == nullptr) {
        return "the entry " + QuotedDn(entry.dn) + " is already there";
    }
    added->record = TEntryRecord{record.offset, static_cast<uint32_t>(record.length), false};
    return "";
}

}  // namespace

TLdifSource::~TLdifSource() {
    if (file >= 0) {
        close(file);
    }
}

bool TLdifSource::ReadBack(off_t offset, size_t length, std::string& bytes, std::string& problem) {
    constexpr size_t kReadAhead = 256 * 1024;
    if (!Holds(offset, length)) {
        ahead.resize(std::max(length, kReadAhead));
        aheadOffset = offset;
        ssize_t got = -1;
        do {
            got = pread(file, ahead.data(), ahead.size(), offset);
        } while (got < 0 && errno == EINTR);
        int error = errno;
        // Short at the end of the file, where the record must still lie whole.
        ahead.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (ahead.size() < length) {
            problem = got < 0 ? std::strerror(error) : "the file is shorter than it was";
            return false;
        }
    }
    bytes.assign(ahead, static_cast<size_t>(offset - aheadOffset), length);
    return true;
}

TNWCode LoadLdif(const std::string& path, TMemoryTree& tree, TLdifSource& source,
                 TLdifParsers parsers) {
    std::string openProblem;
    source.file = OpenLdifFile(path, O_RDONLY, openProblem);
    if (source.file < 0 || fstat(source.file, &source.loaded) != 0) {
        ClientReportAt(path, 0, source.file < 0 ? openProblem : std::strerror(errno));
        return kErrStoreFailure;
    }
    // Records are parsed on a thread of their own while the tree is built here, in file
    // order, so that the first refusal is the one reported.
    TParsedLdif records(source.file, parsers);
    TParentCache parents;
    while (const TParsedRecord* record = records.Next()) {
        std::string problem = record->problem;
        if (problem.empty() && !record->entry.dn.empty()) {
            problem = AddEntry(*record, tree, parents);
        }
        if (!problem.empty()) {
            ClientReportAt(path, record->line, problem);
            return kErrStoreFailure;
        }
    }
    return 0;
}
