/*
 * Splits a command line into a program and its parameters and hands both to the desktop's open
 * operation. ShellOpenCmd looks for the program on disk first and tries the built-in names only
 * when no file was found; ShellOpen is the same with a normal window.
 */
#include <sys/stat.h>

#include <array>

#include "D_Util.h"

namespace {

const std::array<std::string, 15> kShellBuiltins = {"CD", "COPY", "DEL",      "DIR",  "ECHO",
                                                    "MD", "PATH", "PROMPT",   "REM",  "REN",
                                                    "RD", "SET",  "TRUENAME", "TYPE", "VER"};

bool IsRegularFile(const std::string& name) {
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsShellBuiltin(const std::string& s) {
    for (const std::string& builtin : kShellBuiltins) {
        if (SameTextAscii(builtin, s)) {
            return true;
        }
    }
    return false;
}

int ShellOpenCmd(const std::string& cmdLine, int show) {
    // The program is the shortest run of leading words that names an existing file.
    std::string rest = cmdLine;
    std::string file;
    bool found = false;
    while (true) {
        std::string word;
        // `rest` is source and tail at once, which SplitAt allows. With a file `/opt/my tool`, the
        // line `/opt/my tool -x` tries `/opt/my`, then `/opt/my tool`, and leaves `-x` as the
        // parameters.
        SplitAt(rest, " ", word, rest);
        file = JoinWithSep(file, word, " ");
        found = IsRegularFile(file);
        if (found || word.empty()) {
            break;
        }
    }
    std::string parameters = rest;
    if (!found && IsShellBuiltin(file)) {
        // Running a built-in command through the command interpreter is the job here.
        file = GetEnvVar("comspec");
        parameters = "/C " + cmdLine;
    }
    size_t slash = file.find_last_of('/');
    // The slash stays in the folder, so `/tool` gives `/` and not an empty string, which stands
    // for a name without a folder.
    std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return Desktop().ShellExecuteOpen(file, parameters, folder, show);
}

int ShellOpen(const std::string& cmdLine) {
    return ShellOpenCmd(cmdLine, kShowNormal);
}
