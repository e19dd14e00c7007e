// treefell-cli: lists trees and containers, deletes containers and puts deletions back from
// a terminal or a script, through the same client and directory layer as the window.

#include <signal.h>

#include <exception>

#include "CliArgs.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliTerminal.h"
#include "ClientReport.h"

namespace {

int Run(const TCliArgs& args) {
    switch (args.command) {
        case TCliCommand::Trees:
            return RunTrees();
        case TCliCommand::List:
            return RunList(args);
        case TCliCommand::Delete:
            return RunDelete(args);
        case TCliCommand::Restore:
            return RunRestore(args);
        case TCliCommand::None:
            break;
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away must not end a deletion unreported: writes report it instead.
    signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit fails as on a full disk, with its reason, rather than
    // ending the program in the middle of an undo file's entry.
    signal(SIGXFSZ, SIG_IGN);
    SetClientReportSink(ReportReason);
    try {
        TCliArgs args;
        std::string error = ParseCliArgs(std::vector<std::string>(argv + 1, argv + argc), args);
        if (!error.empty()) {
            ReportReason(error);
            return kExitUsage;
        }
        if (args.help) {
            return WriteOutputText(HelpText(args.command)) ? kExitDone : OutputFailedStatus();
        }
        if (args.version) {
            return WriteOutputLine("treefell-cli " TREEFELL_VERSION) ? kExitDone
                                                                     : OutputFailedStatus();
        }
        return Run(args);
    } catch (const std::exception& failure) {
        ReportReason(failure.what());
        return kExitUsage;
    }
}
