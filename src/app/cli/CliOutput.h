#pragma once
// Standard output of treefell-cli. Every write is checked: main ignores SIGPIPE, so a reader
// that went away (`| head -1`) or a full disk is a failed write here, which the caller turns
// into a stop and an exit status, never a silent end. Lines are escaped at a terminal.

#include <string>

#include "WriteAll.h"

// One line to standard output; false once any write to it has failed.
bool WriteOutputLine(const std::string& line);
// The line as WriteOutputLine writes it, added to `text`, to be written later.
void AddOutputLine(const std::string& line, std::string& text);
// Text as it is (help), checked the same way.
bool WriteOutputText(const std::string& text);

bool OutputFailed();
// "cannot write standard output: " and the system's reason.
std::string OutputFailure();

// `text` escaped when standard error is a terminal.
std::string ForErrorOutput(const std::string& text);
