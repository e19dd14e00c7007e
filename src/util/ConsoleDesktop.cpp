#include "ConsoleDesktop.h"

#include <iostream>

#include "LaunchProgram.h"

TMsgAnswer TConsoleDesktop::MessageBox(TMsgKind kind, const std::string& text,
                                       TMsgButtons buttons) {
    std::cerr << MsgKindTitle(kind) << ": " << text << '\n';
    return buttons == TMsgButtons::Ok ? TMsgAnswer::Ok : TMsgAnswer::Abort;
}

int TConsoleDesktop::ShellExecuteOpen(const std::string& file, const std::string& parameters,
                                      const std::string& folder, int /*show*/) {
    if (IsExecutableFile(file)) {
        return LaunchProgram(file, SplitParameters(parameters), folder, false);
    }
    if (file.empty()) {
        return kShellFileNotFound;
    }
    // The folder of an address or document name means nothing to the opener.
    return LaunchProgram("xdg-open", {file}, "", true);
}
