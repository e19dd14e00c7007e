#pragma once
// Every problem the client meets and tells of (a workstation, LDIF or journal file it cannot
// use, a record it skips) is one line handed to ClientReport. The lines go to standard error
// unless a sink is set; while a TReportHold lives they wait in it instead, so that whoever
// started the work can decide where they go once its outcome is known.

#include <functional>
#include <string>
#include <vector>

using TReportSink = std::function<void(const std::string& line)>;

void ClientReport(const std::string& line);
// "file: line N: what", of a problem at line N of a file (0: the file as a whole).
void ClientReportAt(const std::string& file, unsigned long line, const std::string& what);

// An empty sink returns to standard error.
void SetClientReportSink(TReportSink sink);

class TReportHold {
public:
    TReportHold();
    // Hands what is still held to the hold around this one, else to the sink.
    ~TReportHold();
    TReportHold(const TReportHold&) = delete;
    TReportHold& operator=(const TReportHold&) = delete;

    // The last line held, taken out so that it is not handed on; empty when none came.
    std::string TakeLast();

private:
    friend void ClientReport(const std::string& line);

    std::vector<std::string> lines;
    TReportHold* outer;
};
