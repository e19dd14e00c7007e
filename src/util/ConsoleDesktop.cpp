/*
 * Serves message boxes and open requests for a program run at a terminal. Both kinds of box end in
 * one line on standard error, and neither waits for input.
 */
#include "ConsoleDesktop.h"

#include <unistd.h>

#include <iostream>

#include "LaunchProgram.h"
#include "TerminalText.h"

TMsgAnswer TConsoleDesktop::MessageBox(TMsgKind kind, const std::string& text,
                                       TMsgButtons buttons) {
    return DetailedMessageBox(kind, text, "", buttons);
}

TMsgAnswer TConsoleDesktop::DetailedMessageBox(TMsgKind kind, const std::string& text,
                                               const std::string& details, TMsgButtons buttons) {
    std::string line = std::string(MsgKindTitle(kind)) + ": " + text;
    if (!details.empty()) {
        line += ": " + details;
    }
    std::cerr << TextForOutput(STDERR_FILENO, line) << std::endl;
    return buttons == TMsgButtons::Ok ? TMsgAnswer::Ok : TMsgAnswer::Abort;
}

int TConsoleDesktop::ShellExecuteOpen(const std::string& file, const std::string& parameters,
                                      const std::string& folder, int /*show*/) {
    // Checked first, because only a program started directly gets the parameters and the folder;
    // the opener below is given the file alone.
    if (IsExecutableFile(file)) {
        return LaunchProgram(file, SplitParameters(parameters), folder, false);
    }
    // Without this, an empty name would reach xdg-open as its argument.
    if (file.empty()) {
        return kShellFileNotFound;
    }
    // The folder of an address or document name means nothing to the opener.
    return LaunchProgram("xdg-open", {file}, "", true);
}
