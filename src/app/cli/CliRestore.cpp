// Putting a deletion back from its undo file, each entry's line on standard output.

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "undo/DSUndo.h"

namespace {

bool RestoreLine(const TRestoreLine& line, void* userData) {
    if (line.code != 0) {
        ReportServerMessage(*static_cast<TContextHandle*>(userData), line.label);
    }
    return WriteOutputLine(line.text);
}

}  // namespace

int RunRestore(const TCliArgs& args) {
    std::vector<TUndoEntry> entries;
    std::string warning;
    std::string problem;
    // The whole file is read first: a file that is not sound adds nothing.
    if (!DSReadUndoEntries(args.container, entries, warning, problem)) {
        ReportReason(problem);
        return kExitUsage;
    }
    if (!warning.empty()) {
        ReportReason("warning: " + warning);
    }
    TCliSession session;
    if (!session.Start() || !session.SelectTree(args.tree)) {
        return kExitUsage;
    }
    TContextHandle context = session.Context();
    bool restored = DSRestoreEntries(context, entries, args.dryRun, RestoreLine, &context);
    if (OutputFailed()) {
        return OutputFailedStatus();
    }
    return restored ? kExitDone : kExitFailed;
}
