// The deletion of a container with everything below it, or its rehearsal: the window's
// leaf walk, container walk and final removal, with the window's log lines. A signal or a
// log line that cannot be written stops it between two removals; what was done and what is
// left is then said on standard error.

#include <unistd.h>

#include <cstring>

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliStop.h"
#include "CliTerminal.h"
#include "ClientServerMessage.h"
#include "D_NW.h"

namespace {

struct TCliDeleteTarget {
    TDeleteLog* log = nullptr;
    bool* stopFlag = nullptr;  // the walks' stop flag
    bool containersWanted = false;
    bool dryRun = false;
    bool failed = false;
    long leafObjects = 0;  // deleted, or planned in a dry run
    long containers = 0;
};

// Beside a failed removal's log line, what the directory server said about it.
void ReportServerMessage(TContextHandle context, const std::string& what) {
    std::string message = ClientServerMessage(context);
    if (!message.empty()) {
        ReportReason("the server said about " + what + ": " + message);
    }
}

std::string Label(const TNDSObj& rec) {
    const char* baseClass = rec.objectInfo.baseClass;
    return std::string(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass)) + ": " +
           rec.objectName;
}

// The signal handler only records; its word reaches the walks here, between two removals.
bool Stopping(const TCliDeleteTarget& target) {
    if (StopSignal() != 0 || OutputFailed()) {
        *target.stopFlag = true;
    }
    return *target.stopFlag;
}

// One removal, or its plan, with its log line: `shown` names the object in the log, and
// `errorName` in a failure's line. True when the object was removed.
bool DeleteOne(TCliDeleteTarget& target, TContextHandle context, const std::string& name,
               bool isContainer, const std::string& shown, const std::string& errorName) {
    if (Stopping(target)) {
        return false;
    }
    TNWCode code = target.dryRun ? 0 : DSRemoveObject(context, name);
    std::string line;
    if (code != 0) {
        target.failed = true;
        line = "Error deleting " + errorName + " (" + NWErrorText(code) + ")";
        ReportServerMessage(context, errorName);
    } else {
        ++(isContainer ? target.containers : target.leafObjects);
        line = (target.dryRun ? "Would delete " : "Deleted ") + shown;
    }
    // A line that cannot be written stops the deletion: nothing more may go unlogged.
    if (!target.log->Line(line)) {
        *target.stopFlag = true;
    }
    return code == 0 && !target.dryRun;
}

void CliDeleteVisitor(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& target = *static_cast<TCliDeleteTarget*>(userData);
    bool isContainer = (rec.objectInfo.flags & kObjectIsContainer) != 0;
    if (Stopping(target) || isContainer != target.containersWanted) {
        return;
    }
    std::string label = Label(rec);
    DeleteOne(target, rec.context, rec.objectName, isContainer, label + containerName, label);
}

void CountVisitor(const std::string&, TNDSObj&, void* userData) {
    ++*static_cast<long*>(userData);
}

// What a stopped deletion left below the container: counted again rather than reckoned, so
// that objects whose removal failed count too.
long ObjectsBelow(TContextHandle context, const std::string& container) {
    long below = 0;
    const bool neverStop = false;
    DSWalkTree(context, container, kWalkDescend, "", CountVisitor, neverStop, &below);
    return below;
}

int ReportStop(const TCliDeleteTarget& target, long left) {
    if (OutputFailed()) {
        ReportReason(OutputFailure());
    }
    std::string summary = target.dryRun
                              ? "Stopped: nothing was deleted (dry run)"
                              : "Stopped: " + std::to_string(target.leafObjects) +
                                    " leaf objects and " + std::to_string(target.containers) +
                                    " containers deleted; " + std::to_string(left) + " left";
    WriteAll(STDERR_FILENO, summary + "\n");
    return StopSignal() != 0 ? kExitSignalBase + StopSignal() : kExitFailed;
}

void CliWalkFailure(const std::string& containerName, TNWCode code, void* userData) {
    auto& target = *static_cast<TCliDeleteTarget*>(userData);
    target.failed = true;
    target.log->Line("Error reading an object of " + containerName + " (" + NWErrorText(code) +
                     ")");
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

}  // namespace

int RunDelete(const TCliArgs& args) {
    std::string container = CliContainerName(args.container);
    if (DSIsRootOrPublic(container)) {
        ReportReason("\"" + container + "\" cannot be deleted");
        return kExitUsage;
    }
    TCliSession session;
    if (!CliNameIsValid(container) || !session.Start() || !session.SelectTree(args.tree) ||
        !session.SelectContainer(container) || !Confirmed(args, container)) {
        return kExitUsage;
    }

    TStopSignals stopSignals;
    TDeleteLog log(IsTerminal(STDERR_FILENO), args.dryRun ? "Walking" : "Deleting");
    bool stopFlag = false;
    TCliDeleteTarget target;
    target.log = &log;
    target.stopFlag = &stopFlag;
    target.dryRun = args.dryRun;
    DSWalkTreeReporting(session.Context(), container, kWalkDescend, "", CliDeleteVisitor,
                        CliWalkFailure, stopFlag, &target);
    target.containersWanted = true;
    DSWalkTreeReporting(session.Context(), container, kWalkDescend, "", CliDeleteVisitor,
                        CliWalkFailure, stopFlag, &target);
    // After a stop the container still holds what was left: it is never removed then.
    bool containerGone =
        DeleteOne(target, session.Context(), container, true, container, container);
    if (!stopFlag && target.dryRun) {
        log.Line("Dry run: leaf objects " + std::to_string(target.leafObjects) + ", containers " +
                 std::to_string(target.containers) + "; nothing was deleted");
    }
    log.End();
    if (stopFlag || OutputFailed()) {
        long left =
            containerGone || target.dryRun ? 0 : 1 + ObjectsBelow(session.Context(), container);
        return ReportStop(target, left);
    }
    return target.failed ? kExitFailed : kExitDone;
}
