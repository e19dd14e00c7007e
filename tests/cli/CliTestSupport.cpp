/*
 * Runs the program at TREEFELL_CLI through the process runner and turns what it printed into
 * values a test can compare. The run functions add only the program's path and pass the rest
 * through unchanged; Lines splits captured text, and the readers of undo file names and listings
 * build on it. A test writes its workstation first, since these runs take no argument that says
 * which tree to use.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only one "\r" at the very end of a line is dropped; one inside, as in "back\rx", stays.
        // Empty text gives no lines, and a last line without "\n" still counts.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TProcessResult RunCli(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(TREEFELL_CLI, args, input);
}

TProcessResult RunCliOnTerminal(const std::vector<std::string>& args, const std::string& input,
                                bool outputOnTerminal) {
    return RunProgramOnTerminal(TREEFELL_CLI, args, input, outputOnTerminal);
}

TProcessResult RunCliWritingTo(const std::vector<std::string>& args, int output) {
    return RunProgramWritingTo(TREEFELL_CLI, args, output);
}

TProcessResult RunCliAndSignal(const std::vector<std::string>& args, int signal) {
    return RunProgramAndSignal(TREEFELL_CLI, args, signal);
}

TProcessResult RunCliAndSignal(const std::vector<std::string>& args, int signal,
                               const TSignalSteer& steer) {
    return RunProgramAndSignal(TREEFELL_CLI, args, signal, steer);
}

TProcessResult RunCliKilledAfter(const std::vector<std::string>& args,
                                 std::chrono::microseconds delay) {
    return RunProgramKilledAfter(TREEFELL_CLI, args, delay);
}

std::string UndoFileOf(const TProcessResult& result) {
    std::vector<std::string> err = Lines(result.err);
    const std::string prefix = "Undo file: ";
    // Only the last line is looked at, so reasons and a stop line may come before it. ADD_FAILURE
    // does not end the test: the caller goes on with an empty path.
    if (err.empty() || !err.back().starts_with(prefix)) {
        ADD_FAILURE() << "no undo file named: " << result.err;
        return "";
    }
    return err.back().substr(prefix.size());
}

std::vector<std::string> ListedObjects(const std::string& container) {
    return Lines(RunCli({"list", container}).out);
}

void WriteAcmeWorkstation(TWorkstationFixture& workstation, const std::string& treeExtra,
                          const std::string& topExtra) {
    // Both extras follow a finished JSON member, so each must be empty or begin with a comma, as
    // in `, "undo": false`. The "}}" between them closes the tree and then "trees".
    workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
    workstation.WriteWorkstation(
        R"({"connections": [{"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true}],)"
        R"( "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "Acme")" +
        treeExtra + "}}" + topExtra + "}");
}
