#include "TJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ClientReport.h"
#include "WriteAll.h"
#include "ldif/LdapDn.h"
#include "ldif/LdifEntry.h"
#include "ldif/LdifEntryText.h"

namespace {

// What follows the "dn:" line of a removal record, with the line that ends the record.
constexpr std::string_view kRemovalChange = "changetype: delete\n\n";

// A line at a time, as memchr finds them: a batch's records are mostly short lines.
unsigned long CountLineBreaks(std::string_view text) {
    unsigned long breaks = 0;
    for (const char* at = text.data();
         const void* next = std::memchr(at, '\n', text.data() + text.size() - at);
         at = static_cast<const char*>(next) + 1) {
        ++breaks;
    }
    return breaks;
}

bool Lock(int file, int operation) {
    while (flock(file, operation) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// What keeps `lines` from being a removal or an addition record ("" when they are one);
// `dn` gets a removal's DN, or stays null for an addition or a "version: 1" line alone, and
// `addition` is set for an addition. The first record of a file may begin with the version
// line, as in any LDIF file.
std::string ReadChange(const std::vector<TLdifLine>& lines, bool firstRecord,
                       const std::string*& dn, bool& addition) {
    dn = nullptr;
    addition = false;
    size_t first = 0;
    if (firstRecord && !lines.empty() && SameTextAscii(lines[0].type, "version")) {
        if (lines[0].value != "1") {
            return "LDIF version \"" + lines[0].value + "\" is not read; only version 1 is";
        }
        first = 1;
        if (lines.size() == 1) {
            return "";
        }
    }
    // Compared without a lower-case copy: a replay reads a record per removal.
    bool change = lines.size() - first >= 2 && SameTextAscii(lines[first].type, "dn") &&
                  SameTextAscii(lines[first + 1].type, "changetype");
    if (change && SameTextAscii(lines[first + 1].value, "add")) {
        addition = true;
        return "";
    }
    if (!change || !SameTextAscii(lines[first + 1].value, "delete") || lines.size() - first != 2) {
        return "the record is not \"dn: ...\" followed by \"changetype: delete\", nor an "
               "entry after \"changetype: add\"";
    }
    dn = &lines[first].value;
    return "";
}

// Removals mostly follow their siblings': the parent the last one was found in is tried
// first. It is still in the tree under the same name: the removal of it names it, which is
// no child of its own, so that one is found from the top and the parent kept moves up. An
// addition changes no name that is already there.
TNWCode FindRemoved(const TDottedName& name, TMemoryTree& tree, TJournalReplay& replay,
                    TMemoryEntry*& entry) {
    // A DN whose rest is the last removal's names the same parent, without a comparison.
    if (replay.parent != nullptr &&
        (replay.reading.restAsBefore || IsParentName(replay.parentName, name))) {
        return tree.FindChildOf(replay.parent, name[0], entry);
    }
    replay.parent = nullptr;
    TNWCode code = tree.Find(name, entry);
    if (code == 0) {
        replay.parent = entry->parent;
        replay.parentName.assign(name.begin() + 1, name.end());
    }
    return code;
}

}  // namespace

std::string JournalPathFor(const std::string& ldifPath) {
    const std::string extension = ".ldif";
    if (ldifPath.size() > extension.size() &&
        LowerAscii(ldifPath.substr(ldifPath.size() - extension.size())) == extension) {
        return ldifPath.substr(0, ldifPath.size() - extension.size()) + ".journal.ldif";
    }
    return ldifPath + ".journal.ldif";
}

TJournal::~TJournal() {
    if (file >= 0) {
        close(file);
    }
}

std::string TJournal::ApplyRemoval(const std::string& dn, unsigned long line, TMemoryTree& tree,
                                   TJournalReplay& replay) {
    std::string problem;
    TDottedName& name = replay.name;
    DnToDottedName(dn, name, problem, replay.reading);
    if (!problem.empty()) {
        return problem;
    }
    if (name.empty()) {
        return "the DN is empty";
    }
    TMemoryEntry* entry = nullptr;
    if (FindRemoved(name, tree, replay, entry) != 0) {
        // Journals written before an LDIF file was edited name entries it no longer has.
        ClientReportAt(path, line,
                       "warning: \"" + dn + "\" is not in the directory; its removal is skipped");
        return "";
    }
    if (entry->HasChildren()) {
        return "\"" + dn + "\" still holds objects and cannot be removed";
    }
    tree.Remove(entry);
    return "";
}

std::string TJournal::ApplyAddition(const std::vector<TLdifLine>& lines, const TLdifReader& reader,
                                    TMemoryTree& tree) {
    TLdifEntry entry = ReadLdifEntry(lines, readEnd == 0);
    TDottedName name;
    std::string problem = entry.problem.empty() ? LdifEntryName(entry, name) : entry.problem;
    if (!problem.empty()) {
        return problem;
    }
    if (name.empty()) {
        return "the DN is empty";
    }
    TMemoryEntry* parent = nullptr;
    TMemoryEntry* added = nullptr;
    if (tree.Find(TDottedName(name.begin() + 1, name.end()), parent) == 0) {
        added = tree.Add(parent, name[0], entry.baseClass);
    }
    if (added == nullptr) {
        // As for a removal: a journal older than an edit of the LDIF file still opens.
        ClientReportAt(path, reader.RecordLine(),
                       "warning: \"" + entry.dn +
                           "\" is already there or has no parent; its addition is skipped");
        return "";
    }
    added->record =
        TEntryRecord{reader.RecordOffset(), static_cast<uint32_t>(reader.RecordLength()), true};
    return "";
}

TNWCode TJournal::ReadOn(int in, TMemoryTree& tree, bool writer) {
    TLdifReader reader(in, readEnd, readLines);
    std::vector<TLdifLine> lines;
    std::string problem;
    TJournalReplay replay;
    while (reader.Next(lines, problem)) {
        const std::string* dn = nullptr;
        bool addition = false;
        if (problem.empty()) {
            problem = ReadChange(lines, readEnd == 0, dn, addition);
        }
        if (!problem.empty() && reader.EndsWithoutLineBreak() && !reader.ReadFailed()) {
            // Only a writer stopped in the middle of a record leaves this: the next writer,
            // alone on the file, takes it back before it appends.
            ClientReportAt(path, reader.RecordLine(),
                           std::string("warning: the last record is cut off and is ") +
                               (writer ? "cut back" : "not applied"));
            if (writer && ftruncate(in, readEnd) != 0) {
                ClientReport(path + ": cannot be cut back: " + std::strerror(errno));
                return kErrStoreFailure;
            }
            return 0;
        }
        if (problem.empty() && dn != nullptr) {
            problem = ApplyRemoval(*dn, reader.RecordLine(), tree, replay);
        } else if (problem.empty() && addition) {
            problem = ApplyAddition(lines, reader, tree);
        }
        if (!problem.empty()) {
            ClientReportAt(path, reader.RecordLine(), problem);
            return kErrStoreFailure;
        }
        readEnd = reader.EndOffset();
        readLines = reader.EndLine();
    }
    // Blank lines and comments after the last record are read too.
    readEnd = reader.EndOffset();
    readLines = reader.EndLine();
    return 0;
}

TNWCode TJournal::Replay(TMemoryTree& tree) {
    std::string problem;
    int in = OpenLdifFile(path, O_RDONLY, problem);
    if (in < 0 && errno == ENOENT) {
        return 0;  // the first removal makes it
    }
    if (in < 0) {
        ClientReportAt(path, 0, problem);
        return kErrStoreFailure;
    }
    struct stat status {};
    TNWCode code = 0;
    if (!Lock(in, LOCK_SH) || fstat(in, &status) != 0) {
        ClientReportAt(path, 0, std::string("cannot be locked: ") + std::strerror(errno));
        code = kErrStoreFailure;
    } else {
        identityKnown = true;
        device = status.st_dev;
        inode = status.st_ino;
        code = ReadOn(in, tree, false);
    }
    close(in);  // and with it the lock
    return code;
}

// The tree follows one file: a journal removed or replaced beneath this process would mix
// two histories, or take records that nobody reads again.
TNWCode TJournal::CheckSameFile(off_t& size) {
    struct stat opened {};
    struct stat named {};
    if (fstat(file, &opened) != 0) {
        ClientReport(path + ": cannot be read: " + std::strerror(errno));
        return kErrStoreFailure;
    }
    if (lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino ||
        (identityKnown && (opened.st_dev != device || opened.st_ino != inode))) {
        ClientReport(path +
                     ": was removed or replaced since it was read; start again to read it anew");
        return kErrStoreFailure;
    }
    if (opened.st_size < readEnd) {
        ClientReport(
            path +
            ": was cut short by another program since it was read; start again to read it anew");
        return kErrStoreFailure;
    }
    identityKnown = true;
    device = opened.st_dev;
    inode = opened.st_ino;
    size = opened.st_size;
    return 0;
}

// Records are separated by a blank line; a file that ends after a whole record may lack it.
void TJournal::FindSeparator() {
    char tail[2] = {};
    ssize_t got = readEnd > 0 ? pread(file, tail, 2, std::max<off_t>(readEnd - 2, 0)) : 0;
    std::string end(tail, got > 0 ? static_cast<size_t>(got) : 0);
    separator = end.empty() || end == "\n\n" ? "" : end.back() == '\n' ? "\n" : "\n\n";
}

TNWCode TJournal::Open() {
    if (file < 0) {
        std::string problem;
        file = OpenLdifFile(path, O_RDWR | O_APPEND | O_CREAT, problem);
        if (file < 0) {
            ClientReport(path + ": " + problem);
            return kErrStoreFailure;
        }
    }
    return 0;
}

TNWCode TJournal::BeginChange(TMemoryTree& tree) {
    if (TNWCode code = Open()) {
        return code;
    }
    if (!Lock(file, LOCK_EX)) {
        ClientReport(path + ": cannot be locked: " + std::strerror(errno));
        return kErrStoreFailure;
    }
    off_t size = 0;
    TNWCode code = CheckSameFile(size);
    // Mostly nobody else wrote: then there is nothing to read.
    if (code == 0 && size != readEnd) {
        code = ReadOn(file, tree, true);
    }
    if (code != 0) {
        Lock(file, LOCK_UN);
        return code;
    }
    if (readEnd != writtenEnd) {
        FindSeparator();
    }
    return 0;
}

void TJournal::EndChange() {
    Lock(file, LOCK_UN);
}

TNWCode TJournal::CatchUp(TMemoryTree& tree) {
    // A file replaced or cut short is found at the next change, under the lock; a read makes
    // no journal.
    struct stat status {};
    int checked = file >= 0 ? fstat(file, &status) : stat(path.c_str(), &status);
    if ((checked == 0 && status.st_size == readEnd) ||
        (checked != 0 && file < 0 && errno == ENOENT)) {
        return 0;
    }
    if (TNWCode code = BeginChange(tree)) {
        return code;
    }
    EndChange();
    return 0;
}

void TJournal::AddRemovalRecord(const TDottedName& name, std::string& records) {
    AppendDnLine(name, records);
    records.append(kRemovalChange);
}

void TJournal::AddRemovalRecord(std::string_view type, std::string_view value,
                                std::string_view parentDn, std::string& records) {
    size_t start = records.size();
    records += "dn: ";
    AppendDnPart(type, value, records);
    if (!parentDn.empty()) {
        records.append(",").append(parentDn);
    }
    FinishDnLine(start, records);
    records.append(kRemovalChange);
}

TNWCode TJournal::AppendRecords(const std::string& records) {
    return Append(separator + records);
}

TNWCode TJournal::AppendAddition(const std::string& entryText, TEntryRecord& record) {
    size_t dnEnd = entryText.find('\n') + 1;
    std::string text = separator + entryText.substr(0, dnEnd) + "changetype: add\n" +
                       entryText.substr(dnEnd) + "\n";
    off_t offset = readEnd + static_cast<off_t>(separator.size());
    auto length = static_cast<uint32_t>(text.size() - separator.size() - 1);
    if (TNWCode code = Append(text)) {
        return code;
    }
    record = TEntryRecord{offset, length, true};
    return 0;
}

TNWCode TJournal::ReadRecord(const TEntryRecord& record, std::string& bytes) {
    // Records before readEnd never change: only what lies after them is cut back.
    if (TNWCode code = Open()) {
        return code;
    }
    std::string problem;
    if (!ReadBytesAt(file, record.offset, record.length, bytes, problem)) {
        ClientReport(path + ": a record cannot be read back: " + problem);
        return kErrStoreFailure;
    }
    return 0;
}

// A whole record, or a failure with nothing of it left at the end of the file.
TNWCode TJournal::Append(const std::string& record) {
    size_t written = 0;
    if (!WriteAll(file, record, &written)) {
        ClientReport(path + ": cannot be written: " + std::strerror(errno));
        // A part of a record would join the next one; take it back if the file lets us.
        if (written > 0 && ftruncate(file, readEnd) != 0) {
            ClientReport(path + ": a cut record remains at its end");
        }
        return kErrStoreFailure;
    }
    readEnd += static_cast<off_t>(record.size());
    readLines += CountLineBreaks(record);
    writtenEnd = readEnd;
    separator.clear();
    return 0;
}
