#include "LdifLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "ClientReport.h"
#include "DirectoryClasses.h"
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

// `name` and `reading` are the caller's, kept from entry to entry.
std::string AddEntry(const TLdifEntry& entry, const TLdifReader& reader, TMemoryTree& tree,
                     TParentCache& cache, TDottedName& name, TDnReading& reading,
                     TLdifParsers parsers) {
    std::string problem = LdifEntryName(entry, name, parsers, reading);
    if (!problem.empty()) {
        return problem;
    }
    // Each entry keeps its record's length in 32 bits, to be read back for an undo file.
    if (reader.RecordLength() > UINT32_MAX) {
        return "the record of " + QuotedDn(entry.dn) + " is longer than 4 GiB";
    }
    // The cache holds the parent of the entry before, whose DN `reading` has: one of the same
    // parent needs no comparison of names.
    if (cache.entry == nullptr || (!reading.restAsBefore && !IsParentName(cache.name, name))) {
        cache.name.assign(name.begin() + 1, name.end());
        cache.entry = FindParent(cache.name, tree);
        if (cache.entry == nullptr) {
            return "the parent of " + QuotedDn(entry.dn) + " is not an earlier entry";
        }
    }
    TMemoryEntry* added = tree.Add(cache.entry, name[0], entry.baseClass);
    if (added == nullptr) {
        return "the entry " + QuotedDn(entry.dn) + " is already there";
    }
    added->record =
        TEntryRecord{reader.RecordOffset(), static_cast<uint32_t>(reader.RecordLength()), false};
    return problem;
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
    TLdifReader reader(source.file, 0, 0);
    reader.UseParsers(parsers);
    std::vector<TLdifLine> lines;
    std::string problem;
    bool firstRecord = true;
    TParentCache parents;
    // Kept from record to record, so that their strings need no allocation for each.
    TLdifEntry entry;
    TDottedName name;
    TDnReading reading;
    while (reader.Next(lines, problem)) {
        if (problem.empty()) {
            ReadLdifEntry(lines, firstRecord, entry);
            problem = entry.problem;
            if (problem.empty() && !entry.dn.empty()) {
                problem = AddEntry(entry, reader, tree, parents, name, reading, parsers);
            }
        }
        if (!problem.empty()) {
            ClientReportAt(path, reader.RecordLine(), problem);
            return kErrStoreFailure;
        }
        firstRecord = false;
    }
    return 0;
}
