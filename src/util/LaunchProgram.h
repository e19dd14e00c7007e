#pragma once
// Starting a program directly, without a command interpreter in between, with results in
// the shell's convention: above 32 on success, else a failure code.

#include <string>
#include <vector>

constexpr int kShellStarted = 42;
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellBadFormat = 11;
constexpr int kShellNoAssociation = 31;

bool IsExecutableFile(const std::string& file);

// Blank-separated arguments; double quotes group blanks into one argument.
std::vector<std::string> SplitParameters(const std::string& parameters);

// Starts `program` with `arguments` in `folder` (the current folder when empty) and does
// not wait for it; with searchPath a bare name is looked up in PATH.
int LaunchProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, bool searchPath);
