// The deletion of a container with everything below it, or its rehearsal: the window's
// leaf walk, container walk and final removal, with the window's log lines.

#include <unistd.h>

#include <cstring>

#include "CliCommands.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "ClientServerMessage.h"
#include "D_NW.h"

namespace {

struct TCliDeleteTarget {
    TDeleteLog* log = nullptr;
    bool containersWanted = false;
    bool dryRun = false;
    bool failed = false;
    long leafObjects = 0;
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

void CliDeleteVisitor(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& target = *static_cast<TCliDeleteTarget*>(userData);
    bool isContainer = (rec.objectInfo.flags & kObjectIsContainer) != 0;
    if (isContainer != target.containersWanted) {
        return;
    }
    ++(isContainer ? target.containers : target.leafObjects);
    std::string label = Label(rec);
    if (target.dryRun) {
        target.log->Line("Would delete " + label + containerName);
        return;
    }
    TNWCode code = DSRemoveObject(rec.context, rec.objectName);
    if (code == 0) {
        target.log->Line("Deleted " + label + containerName);
    } else {
        target.failed = true;
        target.log->Line("Error deleting " + label + " (" + NWErrorText(code) + ")");
        ReportServerMessage(rec.context, label);
    }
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
    if (!session.Start() || !session.SelectTree(args.tree) || !session.SelectContainer(container) ||
        !Confirmed(args, container)) {
        return kExitUsage;
    }

    TDeleteLog log(IsTerminal(STDERR_FILENO), args.dryRun ? "Walking" : "Deleting");
    TCliDeleteTarget target;
    target.log = &log;
    target.dryRun = args.dryRun;
    const bool stopFlag = false;
    DSWalkTree(session.Context(), container, kWalkDescend, "", CliDeleteVisitor, stopFlag, &target);
    target.containersWanted = true;
    DSWalkTree(session.Context(), container, kWalkDescend, "", CliDeleteVisitor, stopFlag, &target);

    ++target.containers;
    if (target.dryRun) {
        log.Line("Dry run: leaf objects " + std::to_string(target.leafObjects) + ", containers " +
                 std::to_string(target.containers) + "; nothing was deleted");
        return kExitDone;
    }
    TNWCode code = DSRemoveObject(session.Context(), container);
    if (code == 0) {
        log.Step();
    } else {
        target.failed = true;
        log.Line("Error deleting " + container + " (" + NWErrorText(code) + ")");
        ReportServerMessage(session.Context(), container);
    }
    return target.failed ? kExitFailed : kExitDone;
}
