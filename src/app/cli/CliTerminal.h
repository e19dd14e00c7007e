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

// Log lines go to standard output as they happen, written one by one. With `showProgress`,
// standard error carries a progress line (objects done, rate), redrawn at most ten times a
// second and erased before a log line reaches the same terminal and when the log ends.
class TDeleteLog {
public:
    TDeleteLog(bool showProgress, std::string verb);
    ~TDeleteLog();
    TDeleteLog(const TDeleteLog&) = delete;
    TDeleteLog& operator=(const TDeleteLog&) = delete;

    // One object done, with its log line; false when standard output refused the line.
    bool Line(const std::string& text);
    // Leaves the terminal on a clean line, for what is said after the log.
    void End();

private:
    void Step();
    void Draw();

    bool showProgress;
    bool outputShared;  // standard output is a terminal too
    std::string verb;
    bool drawn = false;
    long done = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDraw;
};
