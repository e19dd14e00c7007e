/*
 * Turns an LDIF file into labelled entry texts, one record at a time. Each record is parsed, named
 * and formatted in turn, and the first problem ends the read with the list emptied.
 */
#include "UndoEntries.h"

#include "LdifEntryText.h"
#include "LdifLoader.h"
#include "TLdifReader.h"

namespace {

std::string Where(const std::string& path, unsigned long line, const std::string& what) {
    return path + ": line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool ReadUndoEntries(const std::string& path, std::vector<TUndoEntry>& entries,
                     std::string& problem) {
    entries.clear();
    TLdifReader reader(path);
    if (!reader.IsOpen()) {
        problem = path + ": " + reader.OpenProblem();
        return false;
    }
    std::vector<TLdifLine> lines;
    bool firstRecord = true;
    // A true return can still come with a problem set; parsing is then skipped and the reason
    // reaches the shared exit below.
    while (reader.Next(lines, problem)) {
        TLdifEntry entry;
        TDottedName name;
        if (problem.empty()) {
            entry = ReadLdifEntry(lines, firstRecord);
            problem = entry.problem;
        }
        // A record without a dn and without a problem is passed over, adding no entry.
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
