// The commands that only read: the connected trees and one container's objects.

#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "D_NW.h"
#include "TDottedName.h"

namespace {

// Stops at the first line that cannot be written and turns that into the exit status.
int PrintLines(const TStrings& lines) {
    for (int i = 0; i < lines.Count(); ++i) {
        if (!WriteOutputLine(lines.Get(i))) {
            return OutputFailedStatus();
        }
    }
    return kExitDone;
}

}  // namespace

int OutputFailedStatus() {
    ReportReason(OutputFailure());
    return kExitFailed;
}

int RunTrees() {
    TCliSession session;
    if (!session.Start()) {
        return kExitUsage;
    }
    TStringList trees;
    NWEnumTrees(trees);
    return PrintLines(trees);
}

// The special names are looked for with the leading dot stripped, and come back without it.
std::string CliContainerName(const std::string& given) {
    std::string bare = DSStripLeadingDot(given);
    return DSIsRootOrPublic(bare) ? bare : DSAddLeadingDot(given);
}

// The special names skip the parser and count as valid; other names are parsed only for the error
// code, and the parsed result is dropped.
bool CliNameIsValid(const std::string& container) {
    TDottedName parsed;
    TNWCode code =
        DSIsRootOrPublic(container) ? 0 : ParseDottedName(DSStripLeadingDot(container), parsed);
    if (code != 0) {
        ReportReason("\"" + container + "\" is not a valid container name: " + NWErrorText(code));
        return false;
    }
    return true;
}

int RunList(const TCliArgs& args) {
    std::string container = CliContainerName(args.container);
    TCliSession session;
    // The order matters: a malformed name is refused before a session starts, and the tree is
    // selected before the container.
    if (!CliNameIsValid(container) || !session.Start() || !session.SelectTree(args.tree) ||
        !session.SelectContainer(container)) {
        return kExitUsage;
    }
    TStringList objects;
    TNWCode code = DSListObjects(session.Context(), container, nullptr, &objects, "", true);
    // The objects read before a failure are printed first, and the listing's own error is reported
    // after them. If the output fails, its status is returned and the listing's error is not
    // mentioned.
    if (int status = PrintLines(objects); status != kExitDone) {
        return status;
    }
    if (code != 0) {
        ReportReason("the listing of \"" + container +
                     "\" stopped at an object it could not read: " + NWErrorText(code));
        return kExitFailed;
    }
    return kExitDone;
}
