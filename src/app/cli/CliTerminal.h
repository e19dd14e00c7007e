#pragma once
// What treefell-cli says on the terminal: one-line reasons, the yes-or-no question and the
// deletion's log lines with the progress line beside them.

#include <chrono>
#include <string>

bool IsTerminal(int fd);

// "treefell-cli: " and the reason, one line on standard error.
void ReportReason(const std::string& reason);

// Only an explicit "y" or "yes", letter case and surrounding blanks ignored.
bool IsYes(const std::string& answer);

// Asks on standard error and reads one line of standard input; end of input is no answer.
bool AskYes(const std::string& question);

// Log lines go to standard output as they happen, flushed one by one. With `showProgress`,
// standard error carries a progress line (objects done, rate), redrawn at most ten times a
// second and erased before a log line reaches the same terminal.
class TDeleteLog {
public:
    TDeleteLog(bool showProgress, std::string verb);
    ~TDeleteLog();
    TDeleteLog(const TDeleteLog&) = delete;
    TDeleteLog& operator=(const TDeleteLog&) = delete;

    void Line(const std::string& text);  // one object done, with its log line
    void Step();                         // one object done, silently

private:
    void Draw();
    void Erase();

    bool showProgress;
    bool outputShared;  // standard output is a terminal too
    std::string verb;
    bool drawn = false;
    long done = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDraw;
};
