/*
 * Sends each line to the innermost live hold, else to the sink, else to standard error. Holds form
 * a stack linked through `outer`, so they must end in the reverse order of their making.
 */
#include "ClientReport.h"

#include <iostream>

namespace {

TReportSink& Sink() {
    static TReportSink sink;
    return sink;
}

TReportHold*& InnermostHold() {
    static TReportHold* hold = nullptr;
    return hold;
}

}  // namespace

void ClientReport(const std::string& line) {
    if (TReportHold* hold = InnermostHold()) {
        hold->lines.push_back(line);
    } else if (Sink()) {
        Sink()(line);
    } else {
        std::cerr << line << std::endl;
    }
}

void ClientReportAt(const std::string& file, unsigned long line, const std::string& what) {
    ClientReport(file + ": line " + std::to_string(line) + ": " + what);
}

void SetClientReportSink(TReportSink sink) {
    Sink() = std::move(sink);
}

TReportHold::TReportHold() : outer(InnermostHold()) {
    InnermostHold() = this;
}

TReportHold::~TReportHold() {
    // Unlinked before the loop: ClientReport would otherwise append to the very `lines` being
    // walked.
    InnermostHold() = outer;
    for (const std::string& line : lines) {
        ClientReport(line);
    }
}

std::string TReportHold::TakeLast() {
    if (lines.empty()) {
        return std::string();
    }
    std::string last = std::move(lines.back());
    lines.pop_back();
    return last;
}
