// Reading an undo file back: the entries a deletion removed, each as the LDIF record a
// store's AddEntry takes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DSUndo.h"
#include "DSUndoTrust.h"
#include "ldif/LdifEntry.h"
#include "ldif/LdifEntryText.h"
#include "ldif/TLdifReader.h"

namespace {

std::string Where(const std::string& path, unsigned long line, const std::string& what) {
    return path + ": line " + std::to_string(line) + ": " + what;
}

class TOpenFile {
public:
    explicit TOpenFile(int file) : file(file) {}
    ~TOpenFile() { close(file); }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    // Whether the file holds `text` at `offset`.
    bool Holds(off_t offset, const std::string& text) const {
        std::string bytes(text.size(), '\0');
        return offset >= 0 &&
               pread(file, bytes.data(), bytes.size(), offset) ==
                   static_cast<ssize_t>(bytes.size()) &&
               bytes == text;
    }
    off_t Size() const {
        struct stat status {};
        return fstat(file, &status) == 0 ? status.st_size : -1;
    }

    const int file;
};

}  // namespace

bool DSReadUndoEntries(const std::string& path, std::vector<TUndoEntry>& entries,
                       std::string& warning, std::string& problem) {
    entries.clear();
    warning.clear();
    std::string openProblem;
    int file = OpenLdifFile(path, O_RDONLY, openProblem);
    if (file < 0) {
        problem = path + ": " + openProblem;
        return false;
    }
    TOpenFile opened(file);
    if (!DSCheckUndoFileOwner(file, path, problem)) {
        return false;
    }
    // A file that shows where it ends: an entry without its blank line was cut off. One
    // written before that cannot tell, and its entries are read as they stand.
    bool marked = opened.Holds(0, std::string("version: 1\n") + kUndoEndsMarked + "\n");
    TLdifReader reader(file, 0, 0);
    std::vector<TLdifLine> lines;
    bool firstRecord = true;
    while (reader.Next(lines, problem)) {
        bool whole =
            reader.EndOffset() > reader.RecordOffset() + static_cast<off_t>(reader.RecordLength());
        // Only the last record can lack its blank line: the writer stopped in it.
        if (marked && !whole && !reader.ReadFailed()) {
            warning = Where(path, reader.RecordLine(), "the last entry is cut off; it is skipped");
            return true;
        }
        TLdifEntry entry;
        TDottedName name;
        if (problem.empty()) {
            entry = ReadLdifEntry(lines, firstRecord);
            problem = entry.problem;
        }
        if (problem.empty() && !entry.dn.empty()) {
            problem = LdifEntryName(entry, name);
        }
        if (!problem.empty()) {
            problem = Where(path, reader.RecordLine(), problem);
            entries.clear();
            return false;
        }
        if (!entry.dn.empty()) {
            entries.push_back(TUndoEntry{entry.baseClass + ": " + FormatDottedName(name, true),
                                         LdifEntryText(lines)});
        }
        firstRecord = false;
    }
    std::string closing = std::string("\n") + kUndoClosing + "\n";
    if (marked && !opened.Holds(opened.Size() - static_cast<off_t>(closing.size()), closing)) {
        warning = path + ": ends without its closing line \"" + kUndoClosing +
                  "\": the deletion that wrote it did not finish";
    }
    return true;
}
