// Putting a deletion back: the entries of its undo file added again, parents before
// children, a line for each.

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "D_NW.h"
#include "UndoEntries.h"

int RunRestore(const TCliArgs& args) {
    std::vector<TUndoEntry> entries;
    std::string problem;
    // The whole file is read first: a file that is not sound adds nothing.
    if (!ReadUndoEntries(args.container, entries, problem)) {
        ReportReason(problem);
        return kExitUsage;
    }
    TCliSession session;
    if (!session.Start() || !session.SelectTree(args.tree)) {
        return kExitUsage;
    }
    bool failed = false;
    // The file holds them in the order removed: children first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        std::string line = "Would restore " + entry->label;
        if (!args.dryRun) {
            TNWCode code = DSAddEntry(session.Context(), entry->text);
            line = code == 0 ? "Restored " + entry->label
                             : "Error restoring " + entry->label + " (" + NWErrorText(code) + ")";
            if (code != 0) {
                failed = true;
                ReportServerMessage(session.Context(), entry->label);
            }
        }
        if (!WriteOutputLine(line)) {
            return OutputFailedStatus();
        }
    }
    return failed ? kExitFailed : kExitDone;
}
