// The commands that only read: the connected trees and one container's objects.

#include <iostream>

#include "CliCommands.h"
#include "CliSession.h"
#include "CliTerminal.h"
#include "D_NW.h"

namespace {

void PrintLines(const TStrings& lines) {
    for (int i = 0; i < lines.Count(); ++i) {
        std::cout << lines.Get(i) << '\n';
    }
    std::cout << std::flush;
}

}  // namespace

int RunTrees() {
    TCliSession session;
    if (!session.Start()) {
        return kExitUsage;
    }
    TStringList trees;
    NWEnumTrees(trees);
    PrintLines(trees);
    return kExitDone;
}

std::string CliContainerName(const std::string& given) {
    std::string bare = DSStripLeadingDot(given);
    return DSIsRootOrPublic(bare) ? bare : DSAddLeadingDot(given);
}

int RunList(const TCliArgs& args) {
    std::string container = CliContainerName(args.container);
    TCliSession session;
    if (!session.Start() || !session.SelectTree(args.tree) || !session.SelectContainer(container)) {
        return kExitUsage;
    }
    TStringList objects;
    TNWCode code = DSListObjects(session.Context(), container, nullptr, &objects, "", true);
    PrintLines(objects);
    if (code != 0) {
        ReportReason("the listing of \"" + container +
                     "\" stopped at an object it could not read: " + NWErrorText(code));
        return kExitFailed;
    }
    return kExitDone;
}
