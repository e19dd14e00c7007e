/*
 * Keeps what the program asked of the desktop in public lists for the test to read; plain message
 * boxes go through the detailed one, so both share one list and one answer queue.
 */
#include "TTestDesktop.h"

void TTestDesktop::SetScreenCursor(TCursorShape shape) {
    cursor = shape;
    cursorChanges.push_back(shape);
}

TMsgAnswer TTestDesktop::MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) {
    return DetailedMessageBox(kind, text, "", buttons);
}

TMsgAnswer TTestDesktop::DetailedMessageBox(TMsgKind kind, const std::string& text,
                                            const std::string& details, TMsgButtons buttons) {
    messages.push_back({kind, text, buttons, details});
    // The message is already recorded here. Answers leave front first, one per box.
    if (answers.empty()) {
        return TMsgAnswer::Ok;
    }
    TMsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void TTestDesktop::ProcessMessages() {
    ++processMessagesCalls;
    // Counted before the hook runs, so the hook sees its own call included.
    if (onProcessMessages) {
        onProcessMessages();
    }
}

int TTestDesktop::ShellExecuteOpen(const std::string& file, const std::string& parameters,
                                   const std::string& folder, int show) {
    shellCalls.push_back({file, parameters, folder, show});
    return shellResult;
}
