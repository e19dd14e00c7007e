#include "CliArgs.h"

namespace {

std::string CommandName(TCliCommand command) {
    switch (command) {
        case TCliCommand::Trees:
            return "trees";
        case TCliCommand::List:
            return "list";
        case TCliCommand::Delete:
            return "delete";
        case TCliCommand::None:
            break;
    }
    return "";
}

std::optional<TCliCommand> CommandNamed(const std::string& name) {
    for (TCliCommand command : {TCliCommand::Trees, TCliCommand::List, TCliCommand::Delete}) {
        if (CommandName(command) == name) {
            return command;
        }
    }
    return std::nullopt;
}

bool IsHelpWord(const std::string& word) {
    return word == "--help" || word == "-h";
}

std::string SeeHelp(TCliCommand command) {
    std::string name = CommandName(command);
    return " (see treefell-cli " + (name.empty() ? "" : name + " ") + "--help)";
}

std::string ParseOption(const std::string& word, const std::vector<std::string>& words,
                        size_t& index, TCliArgs& args) {
    bool takesTree = args.command != TCliCommand::Trees;
    bool isDelete = args.command == TCliCommand::Delete;
    if (takesTree && (word == "--tree" || word.starts_with("--tree="))) {
        std::string name;
        if (word != "--tree") {
            name = word.substr(7);
        } else if (index + 1 < words.size()) {
            name = words[++index];
        }
        if (name.empty()) {
            return "--tree needs a tree name" + SeeHelp(args.command);
        }
        args.tree = name;
    } else if (isDelete && word == "--yes") {
        args.yes = true;
    } else if (isDelete && word == "--dry-run") {
        args.dryRun = true;
    } else {
        return "unknown option \"" + word + "\" for " + CommandName(args.command) +
               SeeHelp(args.command);
    }
    return "";
}

}  // namespace

std::string ParseCliArgs(const std::vector<std::string>& words, TCliArgs& args) {
    args = TCliArgs{};
    if (words.empty()) {
        return "no command given" + SeeHelp(TCliCommand::None);
    }
    if (IsHelpWord(words[0])) {
        args.help = true;
        return "";
    }
    if (words[0] == "--version" && words.size() == 1) {
        args.version = true;
        return "";
    }
    std::optional<TCliCommand> command = CommandNamed(words[0]);
    if (!command) {
        return "unknown command \"" + words[0] + "\"" + SeeHelp(TCliCommand::None);
    }
    args.command = *command;
    for (size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
        if (IsHelpWord(words[i])) {
            args.help = true;
            return "";
        }
    }

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.starts_with("-") && word != "-") {
            std::string error = ParseOption(word, words, i, args);
            if (!error.empty()) {
                return error;
            }
        } else {
            operands.push_back(word);
        }
    }

    size_t wanted = args.command == TCliCommand::Trees ? 0 : 1;
    if (operands.size() < wanted) {
        return CommandName(args.command) + " needs a CONTAINER" + SeeHelp(args.command);
    }
    if (operands.size() > wanted) {
        return "unexpected argument \"" + operands[wanted] + "\"" + SeeHelp(args.command);
    }
    if (wanted == 1) {
        // An empty name would reach the directory layer as "the tree's default context".
        if (operands[0].empty()) {
            return "CONTAINER must not be empty" + SeeHelp(args.command);
        }
        args.container = operands[0];
    }
    return "";
}

std::string HelpText(TCliCommand command) {
    const std::string tail =
        "\nThe workstation file is the one TREEFELL_WORKSTATION names, else the first\n"
        "that exists of workstation.json beside the program,\n"
        "~/.config/treefell/workstation.json (or $XDG_CONFIG_HOME/treefell/) and\n"
        "/etc/treefell/workstation.json.\n"
        "\nExit status: 0 done; 1 a removal failed or standard output could not be\n"
        "written; 2 a usage error, a refusal, or a client that did not start; 130 or 143\n"
        "a deletion stopped by SIGINT or SIGTERM.\n";
    switch (command) {
        case TCliCommand::Trees:
            return "Usage: treefell-cli trees\n"
                   "\nPrints the names of the trees the workstation is connected to, one a line,\n"
                   "in the order the client reports its connections.\n" +
                   tail;
        case TCliCommand::List:
            return "Usage: treefell-cli list [--tree NAME] CONTAINER\n"
                   "\nPrints the objects of CONTAINER as \"Class: name\", one a line, in the\n"
                   "client's order. CONTAINER is a full name such as .Sales.Acme (the leading\n"
                   "dot may be left off) or [Root].\n"
                   "\n  --tree NAME  the tree to use (default: the primary connection's tree)\n" +
                   tail;
        case TCliCommand::Delete:
            return "Usage: treefell-cli delete [--tree NAME] [--yes] [--dry-run] CONTAINER\n"
                   "\nDeletes CONTAINER with every object below it: first the leaf objects,\n"
                   "then the containers from the deepest up, then CONTAINER itself, printing\n"
                   "a line for each removal. It asks first; only \"y\" or \"yes\" (letter case\n"
                   "ignored) goes on. [Root] cannot be deleted.\n"
                   "\n  --tree NAME  the tree to use (default: the primary connection's tree)"
                   "\n  --yes        delete without asking (needed when standard input is not a"
                   "\n               terminal)"
                   "\n  --dry-run    remove nothing: print \"Would delete\" lines in the same order"
                   "\n               and a count of leaf objects and containers\n"
                   "\nAt a terminal, standard error shows the objects done and the rate.\n"
                   "Ctrl-C or SIGTERM stops between two removals and tells what was deleted\n"
                   "and what is left; running the command again finishes the job.\n" +
                   tail;
        case TCliCommand::None:
            break;
    }
    return "Usage: treefell-cli COMMAND [OPTIONS]\n"
           "\nCommands:\n"
           "  trees                           the trees the workstation is connected to\n"
           "  list [--tree NAME] CONTAINER    the objects of CONTAINER\n"
           "  delete [--tree NAME] [--yes] [--dry-run] CONTAINER\n"
           "                                  delete CONTAINER and everything below it\n"
           "\ntreefell-cli COMMAND --help tells more about each command;\n"
           "treefell-cli --version prints the version.\n" +
           tail;
}
