#pragma once
// The command line of treefell-cli: a command, its options and its one operand (a
// container, or restore's undo file).

#include <optional>
#include <string>
#include <vector>

enum class TCliCommand { None, Trees, List, Delete, Restore };

struct TCliArgs {
    TCliCommand command = TCliCommand::None;
    bool help = false;
    bool version = false;             // --version alone
    std::optional<std::string> tree;  // absent: the primary tree
    std::string container;            // restore: the undo file
    bool yes = false;
    bool dryRun = false;
    bool check = false;  // with dryRun: the directory checks each removal
    bool noUndo = false;
    std::string undoFile;  // empty: a new file in the undo folder
};

// Fills `args` from the words after the program name. Returns the reason for a usage
// error, or an empty text when the words are sound.
std::string ParseCliArgs(const std::vector<std::string>& words, TCliArgs& args);

// The help of one command, or of the program for TCliCommand::None.
std::string HelpText(TCliCommand command);
