#pragma once
// Runs a program to its end and captures what it wrote and its exit status, either with
// plain pipes or with standard input and standard error on a terminal (a pseudo-terminal)
// and standard output on a pipe or on the terminal too.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct TProcessResult {
    std::string out;
    std::string err;  // on a terminal: everything the terminal showed, echoed input included
    int status = -1;  // the exit status, or -1 when the program did not exit by itself
};

// Standard input gets `input` and then its end.
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "");

// Standard output is `output`, a descriptor the caller opened (a pipe nobody reads, a full
// device); standard input is empty.
TProcessResult RunProgramWritingTo(const std::string& program, const std::vector<std::string>& args,
                                   int output);

// Sends `signal` once the program has written to standard output. That pipe holds one page
// from the start and is read only after the signal, so by then the program has got no
// further than a page of output and the write that did not fit, however fast it runs.
TProcessResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                   int signal);

// Runs `steer` on a thread of its own beside the program, with a function that sends
// `signal` to it and returns once the program has taken it (its handler, one that puts
// itself back to the default, has run) or has ended: the test sends it at the moment it
// has brought about (a server's answers held), and may then let the program go on. Standard
// output and standard error are read all the while; the program is reaped once `steer` has
// returned.
using TSignalSteer = std::function<void(const std::function<void()>& sendSignal)>;
TProcessResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& args,
                                   int signal, const TSignalSteer& steer);

// The terminal receives `input` as typed; the program is killed after ten seconds. With
// `outputOnTerminal` standard output is the terminal too, and shows in `err`.
TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& args, const std::string& input,
                                    bool outputOnTerminal = false);

// Kills the program with SIGKILL after `delay`, unless it ended before; its standard output
// goes to a file, read once it ended. The status is -1 when the kill ended it.
TProcessResult RunProgramKilledAfter(const std::string& program,
                                     const std::vector<std::string>& args,
                                     std::chrono::microseconds delay);
