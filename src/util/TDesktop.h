#pragma once
// The one seam between the program and the desktop: the screen cursor, message boxes,
// processing of pending window messages and the shell's open operation.

#include <string>

enum class TCursorShape { Default, Hourglass };
enum class TMsgKind { Warning, Error, Information, Confirmation };
enum class TMsgButtons { Ok, OkAbort };
enum class TMsgAnswer { Ok, Abort };

// The title a box of this kind carries.
const char* MsgKindTitle(TMsgKind kind);

class TDesktop {
public:
    virtual ~TDesktop() = default;

    virtual TCursorShape ScreenCursor() = 0;
    virtual void SetScreenCursor(TCursorShape shape) = 0;

    // A modal box; returns the button pressed.
    virtual TMsgAnswer MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) = 0;
    // A box that also shows `details`, what lies behind its text (e.g. why a file was refused);
    // by default they follow the text as a second paragraph.
    virtual TMsgAnswer DetailedMessageBox(TMsgKind kind, const std::string& text,
                                          const std::string& details, TMsgButtons buttons);

    virtual void ProcessMessages() = 0;

    // The shell's "open": returns a value above 32 on success, else a failure code.
    virtual int ShellExecuteOpen(const std::string& file, const std::string& parameters,
                                 const std::string& folder, int show) = 0;
};

// The desktop in use. Until one is installed, a console desktop serves: no cursor, boxes
// written to standard error, programs started directly, other names handed to xdg-open.
TDesktop& Desktop();
void SetDesktop(TDesktop* desktop);  // nullptr returns to the console desktop
