#pragma once
// Runs a program to its end and captures what it wrote and its exit status, either with
// plain pipes or with standard input and standard error on a terminal (a pseudo-terminal)
// and standard output on a pipe.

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

// The terminal receives `input` as typed; the program is killed after ten seconds.
TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& args, const std::string& input);
