/*
 * Starts a program as a child process and reports the outcome as a number in the shell's
 * convention. LaunchProgram builds the argument vector, spawns the child and passes a spawn error
 * through ShellCodeOf; SplitParameters turns one parameter string into the argument list it takes.
 * The functions share no state, but each successful start leaves a detached thread behind that
 * outlives the call.
 */
#include "LaunchProgram.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

bool IsExecutableFile(const std::string& file) {
    struct stat info {};
    // The S_ISREG test keeps out folders, whose search permission would satisfy X_OK. stat follows
    // symbolic links, so a link to an executable file passes.
    return !file.empty() && stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(file.c_str(), X_OK) == 0;
}

std::vector<std::string> SplitParameters(const std::string& parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // Set by a quote as well as by a character, so a pair of quotes yields an empty argument while
    // a run of blanks yields none: `a "" "b c"` gives a, an empty string and b c.
    bool inArgument = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it to push it. An unclosed quote runs to the end, so
    // `"a b` yields the one argument a b.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

namespace {

int ShellCodeOf(int error) {
    switch (error) {
        case ENOENT:
            return kShellFileNotFound;
        case ENOTDIR:
            return kShellPathNotFound;
        case EACCES:
        case EPERM:
            return kShellAccessDenied;
        case ENOEXEC:
            return kShellBadFormat;
        default:
            return kShellNoAssociation;
    }
}

}  // namespace

int LaunchProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, bool searchPath) {
    if (program.empty()) {
        return kShellFileNotFound;
    }
    // The child changes into `folder` before it starts the program: a relative path must
    // not be read from there.
    std::error_code ignored;
    std::string path = program;
    if (!searchPath && program.front() != '/') {
        path = std::filesystem::absolute(program, ignored).string();
    }
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers lead into `words`, which must not grow or change until the spawn call has
        // returned.
        argv.push_back(word.data());
    }
    // The spawn functions find the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t child = 0;
    // Both calls return the error number itself instead of setting errno, so the result goes
    // straight to ShellCodeOf.
    int error = searchPath
                    ? posix_spawnp(&child, path.c_str(), &actions, nullptr, argv.data(), environ)
                    : posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return ShellCodeOf(error);
    }
    // Nobody waits for the program; reap it when it ends so it leaves no zombie.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return kShellStarted;
}
