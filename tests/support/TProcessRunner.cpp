#include "TProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Only a guard against a program that hangs: a loaded machine or the sanitizer build may
// take several seconds for a deletion on a directory server.
constexpr auto kTimeLimit = std::chrono::seconds(60);
constexpr int kSmallPipe = 4096;

// Built before fork(): a test may run programs from several threads at once, and a child
// of a threaded process must not allocate before exec.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

[[noreturn]] void ExecProgram(std::vector<char*>& argv) {
    execv(argv[0], argv.data());
    _exit(127);
}

// Reads every given descriptor until each reaches its end (or, for a terminal, fails once
// the program has gone), then reaps the child.
int Collect(pid_t child, std::vector<std::pair<int, std::string*>> sources,
            std::chrono::steady_clock::time_point deadline) {
    bool killed = false;
    while (!sources.empty()) {
        std::vector<pollfd> fds;
        for (auto& source : sources) {
            fds.push_back({source.first, POLLIN, 0});
        }
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            killed = true;
        }
        if (poll(fds.data(), fds.size(), 100) < 0) {
            break;
        }
        for (size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sources[i].second->append(buffer, got);
            } else {
                close(fds[i].fd);
                sources.erase(sources.begin() + i);
            }
        }
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    return !killed && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// Starts the program on pipes: standard input gets `input`, standard output goes to `output`
// when given, else to a pipe whose reading end is put in `outRead`. The pipes are
// close-on-exec, so that a program started meanwhile from another thread holds no end.
pid_t Launch(const std::string& program, const std::vector<std::string>& args,
             const std::string& input, int output, int& outRead, int& errRead) {
    int in[2], out[2] = {-1, -1}, err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || (output < 0 && pipe2(out, O_CLOEXEC) != 0) ||
        pipe2(err, O_CLOEXEC) != 0) {
        return -1;
    }
    std::vector<char*> argv = ArgumentVector(program, args);
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(output >= 0 ? output : out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        ExecProgram(argv);
    }
    close(in[0]);
    close(err[1]);
    if (out[1] >= 0) {
        close(out[1]);
    }
    // Small inputs only: they fit the pipe, so writing cannot wait on the child.
    ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    outRead = out[0];
    errRead = err[0];
    return child;
}

}  // namespace

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
    int out = -1, err = -1;
    pid_t child = Launch(program, args, input, -1, out, err);
    if (child < 0) {
        return {};
    }
    TProcessResult result;
    result.status = Collect(child, {{out, &result.out}, {err, &result.err}},
                            std::chrono::steady_clock::now() + kTimeLimit);
    return result;
}

TProcessResult RunProgramWritingTo(const std::string& program, const std::vector<std::string>& args,
                                   int output) {
    int out = -1, err = -1;
    pid_t child = Launch(program, args, "", output, out, err);
    if (child < 0) {
        return {};
    }
    TProcessResult result;
    result.status =
        Collect(child, {{err, &result.err}}, std::chrono::steady_clock::now() + kTimeLimit);
    return result;
}

TProcessResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                   int signal) {
    int out = -1, err = -1;
    pid_t child = Launch(program, args, "", -1, out, err);
    if (child < 0) {
        return {};
    }
    fcntl(out, F_SETPIPE_SZ, kSmallPipe);
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    pollfd written = {out, POLLIN, 0};
    while (poll(&written, 1, 100) == 0 && std::chrono::steady_clock::now() < deadline) {
    }
    kill(child, signal);
    TProcessResult result;
    result.status = Collect(child, {{out, &result.out}, {err, &result.err}}, deadline);
    return result;
}

TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& args, const std::string& input,
                                    bool outputOnTerminal) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    std::vector<char*> argv = ArgumentVector(program, args);
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (!outputOnTerminal) {
            dup2(out[1], STDOUT_FILENO);
        }
        close(out[0]);
        close(out[1]);
        ExecProgram(argv);
    }
    close(out[1]);
    // The terminal keeps typed input until the program reads it.
    ssize_t written = write(terminal, input.data(), input.size());
    (void)written;
    TProcessResult result;
    result.status = Collect(child, {{out[0], &result.out}, {terminal, &result.err}},
                            std::chrono::steady_clock::now() + kTimeLimit);
    return result;
}

TProcessResult RunProgramKilledAfter(const std::string& program,
                                     const std::vector<std::string>& args,
                                     std::chrono::microseconds delay) {
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int out = -1, err = -1;
    pid_t child = Launch(program, args, "", nowhere, out, err);
    close(nowhere);
    if (child < 0) {
        return {};
    }
    std::this_thread::sleep_for(delay);
    // A program that ended already is not reaped yet, so the kill reaches nothing else.
    kill(child, SIGKILL);
    TProcessResult result;
    result.status =
        Collect(child, {{err, &result.err}}, std::chrono::steady_clock::now() + kTimeLimit);
    return result;
}
