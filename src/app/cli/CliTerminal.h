#pragma once
// What treefell-cli says on the terminal: one-line reasons, the yes-or-no question and the
// deletion's log lines with the progress line beside them.

#include <chrono>
#include <string>

#include "TerminalText.h"

// "treefell-cli: " and the reason, one line on standard error (escaped at a terminal).
void ReportReason(const std::string& reason);

// Only an explicit "y" or "yes", letter case and surrounding blanks ignored.
bool IsYes(const std::string& answer);

// Asks on standard error and reads one line of standard input; end of input is no answer.
bool AskYes(const std::string& question);

// Log lines go to standard output a batch at a time: one write for up to kBatchLines lines,
// or for those that came within kWriteInterval of the first, so that no line is held long. With
// `showProgress`, standard error carries a progress line (objects done, rate), redrawn at most
// ten times a second and erased before log lines reach the same terminal and when the log
// ends.
class TDeleteLog {
public:
    static constexpr size_t kBatchLines = 4096;
    static constexpr std::chrono::milliseconds kWriteInterval{100};

    TDeleteLog(bool showProgress, std::string verb);
    ~TDeleteLog();
    TDeleteLog(const TDeleteLog&) = delete;
    TDeleteLog& operator=(const TDeleteLog&) = delete;

    // One object done, with its log line (a removal's, or `removal` false for another);
    // false once standard output has refused a batch, this line's or an earlier one.
    bool Line(const std::string& text, bool removal = true);
    // Writes the lines held and leaves the terminal on a clean line, for what is said after
    // the log.
    void End();
    // The removals whose lines were held in a batch that could not be written, or came after.
    long UnshownRemovals() const { return unshownRemovals; }

private:
    void Write();
    void Step();
    void Draw();
    void EraseProgress();

    bool showProgress;
    bool outputShared;  // standard output is a terminal too
    std::string verb;
    bool drawn = false;
    long done = 0;
    std::string batch;  // lines not yet written
    long batchLines = 0;
    long batchRemovals = 0;
    long unshownRemovals = 0;
    bool failed = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDraw;
    std::chrono::steady_clock::time_point batchStart;  // when its first line came
};
