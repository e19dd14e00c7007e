/*
 * Thin helpers over the current desktop, plus a few for error texts, the environment and file
 * names. The desktop is looked up at each call, so one installed later takes effect at once.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "D_Util.h"

void SaveCursorHourglass(TCursorShape& saved) {
    // Read before the hourglass is set, or RestoreCursor would bring back the hourglass.
    saved = Desktop().ScreenCursor();
    Desktop().SetScreenCursor(TCursorShape::Hourglass);
}

void RestoreCursor(TCursorShape saved) {
    Desktop().SetScreenCursor(saved);
}

void ProcessPendingMessages() {
    Desktop().ProcessMessages();
}

void ShowMsg(TMsgKind kind, const std::string& text) {
    Desktop().MessageBox(kind, text, TMsgButtons::Ok);
}

void ShowMsg(TMsgKind kind, const std::string& text, const std::string& details) {
    Desktop().DetailedMessageBox(kind, text, details, TMsgButtons::Ok);
}

std::string ErrorCodeText(int code, const std::string& what) {
    // Blank-filled to four places; a negative code shows its 32-bit two's complement.
    char hex[16];
    // Code 137 gives "  89" and -601 gives "FFFFFDA7"; eight digits are the most a 32-bit code
    // needs.
    std::snprintf(hex, sizeof hex, "%4X", static_cast<unsigned>(code));
    return "Error " + std::string(hex) + ": " + what;
}

void ShowErrorCode(int code, const std::string& what) {
    if (code != 0) {
        ShowMsg(TMsgKind::Error, ErrorCodeText(code, what));
    }
}

std::string GetEnvVar(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

std::string ChangeExt(const std::string& file, const std::string& ext) {
    size_t nameStart = file.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = file.find_last_of('.');
    // A dot counts only within the last path component: "/a.d/tool" has its dot before nameStart
    // and keeps its whole name, while "/a.d/tool.x" is cut to "/a.d/tool".
    std::string base = (dot != std::string::npos && dot >= nameStart) ? file.substr(0, dot) : file;
    return base + EnsurePrefix(ext, ".");
}

std::string ExeFileName() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the length bounds the text. A failure gives an empty
    // string.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
