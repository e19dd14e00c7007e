// treefell-cli: lists trees and containers and deletes containers from a terminal or a
// script, through the same client and directory layer as the window.

#include <exception>
#include <iostream>

#include "CliArgs.h"
#include "CliCommands.h"
#include "CliTerminal.h"

namespace {

int Run(const TCliArgs& args) {
    switch (args.command) {
        case TCliCommand::Trees:
            return RunTrees();
        case TCliCommand::List:
            return RunList(args);
        case TCliCommand::Delete:
            return RunDelete(args);
        case TCliCommand::None:
            break;
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        TCliArgs args;
        std::string error = ParseCliArgs(std::vector<std::string>(argv + 1, argv + argc), args);
        if (!error.empty()) {
            ReportReason(error);
            return kExitUsage;
        }
        if (args.help) {
            std::cout << HelpText(args.command);
            return kExitDone;
        }
        if (args.version) {
            std::cout << "treefell-cli " TREEFELL_VERSION "\n";
            return kExitDone;
        }
        return Run(args);
    } catch (const std::exception& failure) {
        ReportReason(failure.what());
        return kExitUsage;
    }
}
