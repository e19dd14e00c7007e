/*
 * Text for standard output goes through one checked write, and the first failure is kept in
 * outputError: each later write is refused without another try, so OutputFailed and OutputFailure
 * go on telling the first cause. Lines are escaped for a terminal before they reach that write,
 * while text given as a whole goes out as it is.
 */
#include "CliOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "EscapedText.h"
#include "TerminalText.h"

namespace {

int outputError = 0;  // errno of the first failed write to standard output

bool OutputIsTerminal() {
    static const bool terminal = IsTerminal(STDOUT_FILENO);
    return terminal;
}

}  // namespace

bool WriteOutputText(const std::string& text) {
    if (outputError != 0) {
        return false;
    }
    if (!WriteAll(STDOUT_FILENO, text)) {
        // EIO stands in for an errno of 0, because 0 in outputError means that nothing has failed.
        outputError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool WriteOutputLine(const std::string& line) {
    std::string text;
    AddOutputLine(line, text);
    return WriteOutputText(text);
}

void AddOutputLine(const std::string& line, std::string& text) {
    text.append(OutputIsTerminal() ? EscapedText(line) : line).push_back('\n');
}

bool OutputFailed() {
    return outputError != 0;
}

std::string OutputFailure() {
    return std::string("cannot write standard output: ") + std::strerror(outputError);
}

std::string ForErrorOutput(const std::string& text) {
    static const bool terminal = IsTerminal(STDERR_FILENO);
    return terminal ? EscapedText(text) : text;
}
