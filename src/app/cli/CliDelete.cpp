// The deletion of a container with everything below it, or its rehearsal: the window's
// leaf walk, container walk and final removal, with the window's log lines, each removed
// entry kept in an undo file first. A signal or an entry that cannot be written stops it
// between two removals, and a batch of log lines that cannot be written at the end of the
// removals in flight; what was done and what is left is then said on standard error.

#include <unistd.h>

#include <optional>

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliStop.h"
#include "CliTerminal.h"
#include "D_NW.h"
#include "undo/DSUndo.h"

namespace {

struct TCliDeleteTarget {
    TDeleteLog* log = nullptr;
    bool failed = false;
    long leafObjects = 0;  // deleted, or planned in a dry run
    long containers = 0;
};

// The signal handler only records; its word reaches the deletion here, between two removals.
bool GoingOn(TDeleteStep, const std::string&, void*) {
    return StopSignal() == 0 && !OutputFailed();
}

bool LogLine(const TDeleteLine& line, void* userData) {
    auto& target = *static_cast<TCliDeleteTarget*>(userData);
    if (line.code != 0) {
        target.failed = true;
        if (!line.serverMessage.empty()) {
            ReportReason("the server said about " + line.label + ": " + line.serverMessage);
        }
    } else {
        ++(line.step == TDeleteStep::Leaf ? target.leafObjects : target.containers);
    }
    // A line that cannot be written stops the deletion: nothing more may go unlogged.
    return target.log->Line(line.text);
}

void CountVisitor(const std::string&, TNDSObj&, void* userData) {
    ++*static_cast<long*>(userData);
}

// What a stopped deletion left below the container: counted again rather than reckoned, so
// that objects whose removal failed count too. None when the walk could not read it all (the
// directory went away): a part counted would say less is left than there is.
std::optional<long> ObjectsBelow(TContextHandle context, const std::string& container) {
    long below = 0;
    const bool neverStop = false;
    if (DSWalkTree(context, container, kWalkDescend, "", CountVisitor, neverStop, &below) != 0) {
        return std::nullopt;
    }
    return below;
}

int ReportStop(const TCliDeleteTarget& target, bool dryRun, std::optional<long> left) {
    if (OutputFailed()) {
        long unshown = target.log->UnshownRemovals();
        ReportReason(OutputFailure() + "; the lines of " + std::to_string(unshown) +
                     (dryRun ? " planned removals" : " removals") + " were not shown");
    }
    std::string summary =
        dryRun ? "Stopped: nothing was deleted (dry run)"
               : "Stopped: " + std::to_string(target.leafObjects) + " leaf objects and " +
                     std::to_string(target.containers) + " containers deleted; " +
                     (left ? std::to_string(*left) + " left" : "what is left cannot be counted");
    WriteAll(STDERR_FILENO, summary + "\n");
    return StopSignal() != 0 ? kExitSignalBase + StopSignal() : kExitFailed;
}

void CliWalkFailure(const std::string& containerName, TNWCode code, void* userData) {
    auto& target = *static_cast<TCliDeleteTarget*>(userData);
    target.failed = true;
    target.log->Line(DSWalkFailureText(containerName, code), false);
}

bool Confirmed(const TCliArgs& args, const std::string& container) {
    if (args.dryRun || args.yes) {
        return true;
    }
    if (!IsTerminal(STDIN_FILENO)) {
        ReportReason("standard input is not a terminal to confirm on; pass --yes to delete \"" +
                     container + "\" without asking");
        return false;
    }
    if (!AskYes("Are you sure that you want to delete the whole container \"" + container +
                "\" ?")) {
        ReportReason("not confirmed; nothing deleted");
        return false;
    }
    return true;
}

// --check asks the directory about each removal: one that cannot tell is found out before
// any line of the plan.
bool CheckPossible(const TCliArgs& args, TContextHandle context, const std::string& container) {
    if (args.check && DSCheckRemove(context, container) == kErrCheckUnsupported) {
        ReportReason(
            "the directory of this tree cannot check a removal without making it; "
            "--check is not possible here");
        return false;
    }
    return true;
}

}  // namespace

int RunDelete(const TCliArgs& args) {
    std::string container = CliContainerName(args.container);
    if (DSIsRootOrPublic(container)) {
        ReportReason("\"" + container + "\" cannot be deleted");
        return kExitUsage;
    }
    TCliSession session;
    if (!CliNameIsValid(container) || !session.Start() || !session.SelectTree(args.tree) ||
        !session.SelectContainer(container) || !CheckPossible(args, session.Context(), container) ||
        !Confirmed(args, container)) {
        return kExitUsage;
    }
    TUndoFile undo;
    std::string problem;
    if (!DSOpenUndoFile(session.Context(), container, args.undoFile, args.dryRun || args.noUndo,
                        undo, problem)) {
        ReportReason("no undo file, so nothing was deleted: " + problem);
        return kExitUsage;
    }

    TStopSignals stopSignals;
    TDeleteLog log(IsTerminal(STDERR_FILENO), args.dryRun ? "Walking" : "Deleting");
    bool stopFlag = false;
    TCliDeleteTarget target;
    target.log = &log;
    TDeleteHooks hooks;
    hooks.before = GoingOn;
    hooks.line = LogLine;
    hooks.failure = CliWalkFailure;
    uint32_t flags = (args.dryRun ? kDeleteDryRun : 0) | (args.check ? kDeleteCheck : 0);
    bool containerGone = DSDeleteSubtree(session.Context(), container, flags, hooks,
                                         undo.IsOpen() ? &undo : nullptr, stopFlag, &target) &&
                         !args.dryRun;
    if (!stopFlag && args.dryRun) {
        log.Line("Dry run: leaf objects " + std::to_string(target.leafObjects) + ", containers " +
                     std::to_string(target.containers) + "; nothing was deleted",
                 false);
    }
    log.End();
    if (!undo.Problem().empty()) {
        ReportReason(undo.Problem());
    }
    int status = target.failed ? kExitFailed : kExitDone;
    if (stopFlag || OutputFailed()) {
        std::optional<long> left = 0;
        if (!containerGone && !args.dryRun) {
            left = ObjectsBelow(session.Context(), container);
            if (left) {
                ++*left;
            }
        }
        status = ReportStop(target, args.dryRun, left);
    }
    if (undo.IsOpen()) {
        WriteAll(STDERR_FILENO, "Undo file: " + ForErrorOutput(undo.Path()) + "\n");
    }
    return status;
}
