#pragma once
// A desktop for tests: records every call, answers message boxes from a queue (Ok when
// the queue is empty) and shell opens with a set result.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "TDesktop.h"

struct TShownMessage {
    TMsgKind kind;
    std::string text;
    TMsgButtons buttons;
    std::string details;
};

struct TShellCall {
    std::string file;
    std::string parameters;
    std::string folder;
    int show;
};

class TTestDesktop : public TDesktop {
public:
    TTestDesktop() { SetDesktop(this); }
    ~TTestDesktop() override { SetDesktop(nullptr); }

    TCursorShape ScreenCursor() override { return cursor; }
    void SetScreenCursor(TCursorShape shape) override;
    TMsgAnswer MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) override;
    TMsgAnswer DetailedMessageBox(TMsgKind kind, const std::string& text,
                                  const std::string& details, TMsgButtons buttons) override;
    void ProcessMessages() override;
    int ShellExecuteOpen(const std::string& file, const std::string& parameters,
                         const std::string& folder, int show) override;

    TCursorShape cursor = TCursorShape::Default;
    std::vector<TCursorShape> cursorChanges;
    std::deque<TMsgAnswer> answers;
    std::vector<TShownMessage> messages;
    int processMessagesCalls = 0;
    std::function<void()> onProcessMessages;  // runs inside each ProcessMessages
    std::vector<TShellCall> shellCalls;
    int shellResult = 42;
};
