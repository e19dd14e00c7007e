/*
 * Turns the words after the program name into a TCliArgs and supplies the help texts. ParseCliArgs
 * settles the command first, since the options a word may be depend on it, then looks for a help
 * word, and only then walks the words, passing options to ParseOption and gathering the rest as
 * operands. Rules that join several options, and the number of operands, are checked once all
 * words are read. Errors travel as text: an empty string means success, and the first error found
 * is returned at once.
 */
#include "CliArgs.h"

namespace {

// None gives an empty text, which SeeHelp takes as the sign to point at the general help.
std::string CommandName(TCliCommand command) {
    switch (command) {
        case TCliCommand::Trees:
            return "trees";
        case TCliCommand::List:
            return "list";
        case TCliCommand::Delete:
            return "delete";
        case TCliCommand::Restore:
            return "restore";
        case TCliCommand::None:
            break;
    }
    return "";
}

// Compares against CommandName, so each spelling stands in one place. A new command must be added
// to this list as well, or it is reported as unknown. None is left out, so an empty word matches
// nothing.
std::optional<TCliCommand> CommandNamed(const std::string& name) {
    for (TCliCommand command :
         {TCliCommand::Trees, TCliCommand::List, TCliCommand::Delete, TCliCommand::Restore}) {
        if (CommandName(command) == name) {
            return command;
        }
    }
    return std::nullopt;
}

bool IsHelpWord(const std::string& word) {
    return word == "--help" || word == "-h";
}

// For List this gives " (see treefell-cli list --help)", for None " (see treefell-cli --help)".
// The leading space lets callers append it straight to their message.
std::string SeeHelp(TCliCommand command) {
    std::string name = CommandName(command);
    return " (see treefell-cli " + (name.empty() ? "" : name + " ") + "--help)";
}

// The value of "--option VALUE" or "--option=VALUE", or empty.
std::string OptionValue(const std::string& option, const std::string& word,
                        const std::vector<std::string>& words, size_t& index) {
    // The caller has matched the word with IsOption, so a word that differs from the option has
    // "=" right after it. For "--tree=Acme" the option has 6 characters and the value starts at 7.
    // "--tree=" is exactly 7 long, so substr gives an empty text rather than throwing.
    if (word != option) {
        return word.substr(option.size() + 1);
    }
    // Moving the caller's index on keeps the value from being read again as a word of its own. The
    // next word is taken whatever it looks like: in "--tree --yes" the tree is named "--yes".
    return index + 1 < words.size() ? words[++index] : std::string();
}

// The "=" is part of the test, so a longer word such as "--trees" does not pass for "--tree".
bool IsOption(const std::string& option, const std::string& word) {
    return word == option || word.starts_with(option + "=");
}

// Handles one option and returns an error text, or an empty one. An option that the command does
// not take falls through to the last branch and is reported as unknown, as is a plain switch given
// a value, such as "--yes=1". When an option is repeated, the last value stays.
std::string ParseOption(const std::string& word, const std::vector<std::string>& words,
                        size_t& index, TCliArgs& args) {
    bool takesTree = args.command != TCliCommand::Trees;
    bool isDelete = args.command == TCliCommand::Delete;
    bool takesDryRun = isDelete || args.command == TCliCommand::Restore;
    if (takesTree && IsOption("--tree", word)) {
        std::string name = OptionValue("--tree", word, words, index);
        if (name.empty()) {
            return "--tree needs a tree name" + SeeHelp(args.command);
        }
        args.tree = name;
    } else if (isDelete && IsOption("--undo-file", word)) {
        args.undoFile = OptionValue("--undo-file", word, words, index);
        if (args.undoFile.empty()) {
            return "--undo-file needs a file name" + SeeHelp(args.command);
        }
    } else if (isDelete && word == "--yes") {
        args.yes = true;
    } else if (takesDryRun && word == "--dry-run") {
        args.dryRun = true;
    } else if (isDelete && word == "--check") {
        args.check = true;
    } else if (isDelete && word == "--no-undo") {
        args.noUndo = true;
    } else {
        return "unknown option \"" + word + "\" for " + CommandName(args.command) +
               SeeHelp(args.command);
    }
    return "";
}

}  // namespace

std::string ParseCliArgs(const std::vector<std::string>& words, TCliArgs& args) {
    // Whatever the caller left in `args` is cleared, so no option carries over from an earlier
    // parse.
    args = TCliArgs{};
    if (words.empty()) {
        return "no command given" + SeeHelp(TCliCommand::None);
    }
    if (IsHelpWord(words[0])) {
        args.help = true;
        return "";
    }
    // With further words after it, "--version" is looked up as a command and refused as unknown.
    if (words[0] == "--version" && words.size() == 1) {
        args.version = true;
        return "";
    }
    std::optional<TCliCommand> command = CommandNamed(words[0]);
    if (!command) {
        return "unknown command \"" + words[0] + "\"" + SeeHelp(TCliCommand::None);
    }
    args.command = *command;
    // A help word before "--" wins over any mistake in the other words, so this pass runs before
    // options are parsed. It also wins where it stands as an option's value, as in "--tree
    // --help". The other options are not filled in then.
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
        // Only the first "--" is dropped; a second one is an operand. After it, names that begin
        // with a dash can be given, as in "list -- -x". A lone "-" counts as an operand too.
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.starts_with("-") && word != "-") {
            // ParseOption may move `i` on to the option's value; `word` still refers to the option
            // itself.
            std::string error = ParseOption(word, words, i, args);
            if (!error.empty()) {
                return error;
            }
        } else {
            operands.push_back(word);
        }
    }

    // Tested after the loop, so "--check --dry-run" and "--dry-run --check" are both accepted.
    if (args.check && !args.dryRun) {
        return "--check goes with --dry-run" + SeeHelp(args.command);
    }
    if (args.noUndo && !args.undoFile.empty()) {
        return "--no-undo and --undo-file exclude each other" + SeeHelp(args.command);
    }
    size_t wanted = args.command == TCliCommand::Trees ? 0 : 1;
    std::string operand = args.command == TCliCommand::Restore ? "FILE" : "CONTAINER";
    if (operands.size() < wanted) {
        return CommandName(args.command) + " needs a " + operand + SeeHelp(args.command);
    }
    // Operands count from 0, so operands[wanted] is the first one too many: "list A B" names "B",
    // "trees A" names "A".
    if (operands.size() > wanted) {
        return "unexpected argument \"" + operands[wanted] + "\"" + SeeHelp(args.command);
    }
    if (wanted == 1) {
        // An empty name would reach the directory layer as "the tree's default context".
        if (operands[0].empty()) {
            return operand + " must not be empty" + SeeHelp(args.command);
        }
        args.container = operands[0];
    }
    return "";
}

// Each text ends with the shared tail, which is a std::string so that "+" can join it to a
// literal. The options listed here have to be kept in step with those ParseOption accepts.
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
            return "Usage: treefell-cli delete [--tree NAME] [--yes] [--dry-run [--check]]\n"
                   "                          [--undo-file FILE | --no-undo] CONTAINER\n"
                   "\nDeletes CONTAINER with every object below it: first the leaf objects,\n"
                   "then the containers from the deepest up, then CONTAINER itself, printing\n"
                   "a line for each removal. It asks first; only \"y\" or \"yes\" (letter case\n"
                   "ignored) goes on. [Root] cannot be deleted.\n"
                   "\nEach removed entry is first written to an undo file (mode 0600) in\n"
                   "$XDG_STATE_HOME/treefell/undo/ (by default ~/.local/state/treefell/undo/),\n"
                   "named by tree, container and time; the last line on standard error names\n"
                   "it. treefell-cli restore FILE puts the entries back.\n"
                   "\n  --tree NAME       the tree to use (default: the primary connection's tree)"
                   "\n  --yes             delete without asking (needed when standard input is"
                   "\n                    not a terminal)"
                   "\n  --dry-run         remove nothing: print \"Would delete\" lines in the same"
                   "\n                    order and a count of leaf objects and containers"
                   "\n  --check           with --dry-run: the directory checks each removal;"
                   "\n                    \"Would fail\" lines give what it would meet"
                   "\n  --undo-file FILE  write the undo file here (FILE must not exist)"
                   "\n  --no-undo         write no undo file\n"
                   "\nAt a terminal, standard error shows the objects done and the rate.\n"
                   "Ctrl-C or SIGTERM stops between two removals and tells what was deleted\n"
                   "and what is left; running the command again finishes the job.\n" +
                   tail;
        case TCliCommand::Restore:
            return "Usage: treefell-cli restore [--tree NAME] [--dry-run] FILE\n"
                   "\nAdds the entries of the undo file FILE back, in reverse order (parents\n"
                   "before children), printing \"Restored\" or \"Error restoring\" for each.\n"
                   "An entry that exists already is an error and is left as it is; the\n"
                   "attributes the directory manages itself are left out.\n"
                   "\n  --tree NAME  the tree to use (default: the primary connection's tree)"
                   "\n  --dry-run    add nothing: print \"Would restore\" lines\n" +
                   tail;
        // None leaves the switch for the program's general help below.
        case TCliCommand::None:
            break;
    }
    return "Usage: treefell-cli COMMAND [OPTIONS]\n"
           "\nCommands:\n"
           "  trees                           the trees the workstation is connected to\n"
           "  list [--tree NAME] CONTAINER    the objects of CONTAINER\n"
           "  delete [--tree NAME] [--yes] [--dry-run [--check]] [--undo-file FILE | --no-undo]\n"
           "         CONTAINER                delete CONTAINER and everything below it\n"
           "  restore [--tree NAME] [--dry-run] FILE\n"
           "                                  put back what a deletion's undo file holds\n"
           "\ntreefell-cli COMMAND --help tells more about each command;\n"
           "treefell-cli --version prints the version.\n" +
           tail;
}
