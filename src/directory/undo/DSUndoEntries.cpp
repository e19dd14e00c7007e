// Reading an undo file back: the entries a deletion removed, each as the LDIF record a
// store's AddEntry takes.

#include "DSUndo.h"
#include "DSUndoTrust.h"
#include "ldif/LdifEntry.h"
#include "ldif/LdifEntryText.h"
#include "ldif/TLdifReader.h"

namespace {

std::string Where(const std::string& path, unsigned long line, const std::string& what) {
    return path + ": line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool DSReadUndoEntries(const std::string& path, std::vector<TUndoEntry>& entries,
                       std::string& problem) {
    entries.clear();
    TLdifReader reader(path);
    if (!reader.IsOpen()) {
        problem = path + ": " + reader.OpenProblem();
        return false;
    }
    if (!DSCheckUndoFileOwner(reader.File(), path, problem)) {
        return false;
    }
    std::vector<TLdifLine> lines;
    bool firstRecord = true;
    while (reader.Next(lines, problem)) {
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
    return true;
}
