#include "TProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
// the program has gone); true when the deadline passed and the child was killed.
bool Drain(pid_t child, std::vector<std::pair<int, std::string*>> sources,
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
    return killed;
}

int Reap(pid_t child, bool killed) {
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    return !killed && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// Drain, then reaps the child.
int Collect(pid_t child, std::vector<std::pair<int, std::string*>> sources,
            std::chrono::steady_clock::time_point deadline) {
    return Reap(child, Drain(child, std::move(sources), deadline));
}

// Starts the program on pipes: standard input gets `input`, standard output goes to `output`
// when given, else to a pipe whose reading end is put in `outRead`, of `outSize` bytes when
// that is given (set before the program starts, so that none of its writes meets a larger
// one). The pipes are close-on-exec, so that a program started meanwhile from another thread
// holds no end.
pid_t Launch(const std::string& program, const std::vector<std::string>& args,
             const std::string& input, int output, int& outRead, int& errRead, int outSize = 0) {
    int in[2], out[2] = {-1, -1}, err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || (output < 0 && pipe2(out, O_CLOEXEC) != 0) ||
        pipe2(err, O_CLOEXEC) != 0) {
        return -1;
    }
    if (outSize > 0 && fcntl(out[0], F_SETPIPE_SZ, outSize) < 0) {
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

// Whether the program has taken `signal`: a handler that puts itself back to the default has
// run once the signal is no longer caught, and a program that ended took it too.
bool SignalTaken(pid_t child, int signal) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:") && line.find("Z (") != std::string::npos) {
            return true;
        }
        if (line.starts_with("SigCgt:")) {
            unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signal - 1) & 1) == 0;
        }
    }
    return true;
}

void SignalAndAwaitTaken(pid_t child, int signal, std::chrono::steady_clock::time_point deadline) {
    kill(child, signal);
    while (!SignalTaken(child, signal) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    pid_t child = Launch(program, args, "", -1, out, err, kSmallPipe);
    if (child < 0) {
        return {};
    }
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    pollfd written = {out, POLLIN, 0};
    while (poll(&written, 1, 100) == 0 && std::chrono::steady_clock::now() < deadline) {
    }
    kill(child, signal);
    TProcessResult result;
    result.status = Collect(child, {{out, &result.out}, {err, &result.err}}, deadline);
    return result;
}

TProcessResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                   int signal, const TSignalSteer& steer) {
    int out = -1, err = -1;
    pid_t child = Launch(program, args, "", -1, out, err);
    if (child < 0) {
        return {};
    }
    auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    // The child is reaped only once `steer` is done, so that a late signal reaches no other
    // process.
    std::thread steering([&] { steer([&] { SignalAndAwaitTaken(child, signal, deadline); }); });
    TProcessResult result;
    bool killed = Drain(child, {{out, &result.out}, {err, &result.err}}, deadline);
    steering.join();
    result.status = Reap(child, killed);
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
    // A file takes whatever the program writes without making it wait, as a pipe nobody
    // reads would, so that its pace is its own until the kill.
    int file =
        open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0) {
        return {};
    }
    int out = -1, err = -1;
    pid_t child = Launch(program, args, "", file, out, err);
    if (child < 0) {
        close(file);
        return {};
    }
    std::this_thread::sleep_for(delay);
    // A program that ended already is not reaped yet, so the kill reaches nothing else.
    kill(child, SIGKILL);
    TProcessResult result;
    result.status =
        Collect(child, {{err, &result.err}}, std::chrono::steady_clock::now() + kTimeLimit);
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t got = pread(file, buffer, sizeof buffer, at);
        if (got <= 0) {
            break;
        }
        result.out.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    close(file);
    return result;
}
