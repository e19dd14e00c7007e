/*
 * Keeps the removals made in a memory tree as LDIF delete records, so that they can be made again
 * on a newly loaded tree. Replay goes first: it applies the records in file order through
 * ApplyRecord, cuts off a last one that is refused, and works out `separator`, the line breaks the
 * file still lacks at its end. AppendRemoval then writes one record per removal, starting with
 * `separator`. Order matters within the file, since an entry that still has children is refused:
 * children must be removed before their parent.
 */
#include "TJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ClientReport.h"
#include "LdapDn.h"
#include "LdifLoader.h"
#include "TLdifReader.h"

// "a.LDIF" and "a" both give "a.journal.ldif". The bare name ".ldif" is no longer than the
// extension, so it is kept whole and gives ".ldif.journal.ldif".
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

TNWCode TJournal::ApplyRecord(const std::vector<TLdifLine>& lines, TMemoryTree& tree,
                              std::string& problem) {
    // Both lines must match in full, so a record cut anywhere before the end of "delete" is
    // refused, and a DN cut short cannot remove some other entry.
    if (lines.size() != 2 || LowerAscii(lines[0].type) != "dn" ||
        LowerAscii(lines[1].type) != "changetype" || LowerAscii(lines[1].value) != "delete") {
        problem = "the record is not \"dn: ...\" followed by \"changetype: delete\"";
        return kErrClientNotStarted;
    }
    TDottedName name = DnToDottedName(lines[0].value, problem);
    if (!problem.empty()) {
        return kErrClientNotStarted;
    }
    TMemoryEntry* entry = nullptr;
    if (tree.Find(name, entry) != 0 || entry == tree.Root()) {
        ClientReport(path + ": warning: \"" + lines[0].value +
                     "\" is not in the directory; its removal is skipped");
        return 0;
    }
    if (entry->HasChildren()) {
        problem = "\"" + lines[0].value + "\" still holds objects and cannot be removed";
        return kErrClientNotStarted;
    }
    tree.Remove(entry);
    return 0;
}

TNWCode TJournal::CutBackTo(long offset) {
    std::error_code error;
    std::filesystem::resize_file(path, static_cast<uintmax_t>(offset), error);
    if (error) {
        ReportLdifProblem(path, 0, "cannot be cut back: " + error.message());
        return kErrClientNotStarted;
    }
    return 0;
}

TNWCode TJournal::Replay(TMemoryTree& tree) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return 0;
    }
    TLdifReader reader(path);
    if (!reader.IsOpen()) {
        ReportLdifProblem(path, 0, std::string("cannot be opened: ") + std::strerror(errno));
        return kErrClientNotStarted;
    }
    std::vector<TLdifLine> lines;
    std::string problem;
    long wholeEnd = 0;
    while (reader.Next(lines, problem)) {
        if (problem.empty() && ApplyRecord(lines, tree, problem) == 0) {
            wholeEnd = reader.EndOffset();
            continue;
        }
        // What follows the refused record decides: with another after it the replay fails, without
        // one it is dropped as an unfinished write. Its line is saved first, since Next can change
        // RecordLine. A read error comes back from the second Next as well, and so fails the
        // replay instead of cutting the file.
        unsigned long line = reader.RecordLine();
        std::string ignoredProblem;
        if (reader.Next(lines, ignoredProblem)) {
            ReportLdifProblem(path, line, problem);
            return kErrClientNotStarted;
        }
        ClientReport(path + ": line " + std::to_string(line) +
                     ": warning: the last record is cut off and is dropped");
        // wholeEnd is still 0 when no record was accepted, which empties the file.
        if (TNWCode code = CutBackTo(wholeEnd)) {
            return code;
        }
        break;
    }
    // Records are separated by a blank line; a file cut after a whole record may lack it.
    std::string tail;
    if (wholeEnd > 0) {
        tail = std::string(2, '\0');
        int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = in >= 0 ? pread(in, tail.data(), 2, wholeEnd >= 2 ? wholeEnd - 2 : 0) : -1;
        if (in >= 0) {
            close(in);
        }
        tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    // After "delete\n\n" nothing is missing, after "delete\n" one break and after "delete" two; an
    // empty journal needs none.
    separator = tail.empty() || tail == "\n\n" ? "" : tail.back() == '\n' ? "\n" : "\n\n";
    return 0;
}

TNWCode TJournal::AppendRemoval(const TDottedName& name) {
    if (file < 0) {
        file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (file < 0) {
            ClientReport(path + ": cannot be opened: " + std::strerror(errno));
            return kErrStoreFailure;
        }
    }
    std::string record = separator + DnLine(name) + "changetype: delete\n\n";
    // The length before the record, to which a failed write is cut back.
    off_t before = lseek(file, 0, SEEK_END);
    size_t written = 0;
    while (written < record.size()) {
        ssize_t n = write(file, record.data() + written, record.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ClientReport(path + ": cannot be written: " + std::strerror(errno));
            // A part of a record would join the next one; take it back if the file lets us.
            if (written > 0 && ftruncate(file, before) != 0) {
                ClientReport(path + ": a cut record remains at its end");
            }
            return kErrStoreFailure;
        }
        written += static_cast<size_t>(n);
    }
    // Cleared only once the whole record is written, so that after a failure the next try still
    // begins with it.
    separator.clear();
    return 0;
}
