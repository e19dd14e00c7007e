#pragma once
// The desktop of a program without a window: boxes go to standard error as one line each, the
// cursor and pending messages are no-ops, and the shell's open starts programs directly or
// hands anything else to xdg-open.

#include "TDesktop.h"

class TConsoleDesktop : public TDesktop {
public:
    TCursorShape ScreenCursor() override { return cursor; }
    void SetScreenCursor(TCursorShape shape) override { cursor = shape; }
    // A question is never answered for the user here: OK and Abort gives Abort.
    TMsgAnswer MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) override;
    // "Title: text: details" on one line.
    TMsgAnswer DetailedMessageBox(TMsgKind kind, const std::string& text,
                                  const std::string& details, TMsgButtons buttons) override;
    void ProcessMessages() override {}
    int ShellExecuteOpen(const std::string& file, const std::string& parameters,
                         const std::string& folder, int show) override;

private:
    TCursorShape cursor = TCursorShape::Default;
};
