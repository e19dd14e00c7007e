/*
 * Carries on the talk with the terminal: reasons, the question and progress go to standard error,
 * log lines to standard output. Line collects text into a batch, Write sends the batch through the
 * checked output, and Step counts the object and redraws the progress line. Where standard output
 * is a terminal too, the progress line has to be erased before a batch is written, or the two
 * would mix on one row. After a failed write the log only counts what it could not show.
 */
#include "CliTerminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "CliOutput.h"
#include "D_Util.h"

namespace {
constexpr std::chrono::milliseconds kRedrawInterval(100);
}

void ReportReason(const std::string& reason) {
    WriteAll(STDERR_FILENO, "treefell-cli: " + ForErrorOutput(reason) + "\n");
}

bool IsYes(const std::string& answer) {
    std::string word = TrimLeftChars(TrimRightChars(answer, " \t\r\n"), " \t");
    return SameTextAscii(word, "y") || SameTextAscii(word, "yes");
}

bool AskYes(const std::string& question) {
    WriteAll(STDERR_FILENO, ForErrorOutput(question) + " [y/yes to go on] ");
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        WriteAll(STDERR_FILENO, "\n");
        return false;
    }
    return IsYes(answer);
}

// lastDraw begins one interval in the past, so the first object draws at once. It is computed from
// start, which the class must go on declaring before it.
TDeleteLog::TDeleteLog(bool showProgress, std::string verb)
    : showProgress(showProgress),
      outputShared(IsTerminal(STDOUT_FILENO)),
      verb(std::move(verb)),
      start(std::chrono::steady_clock::now()),
      lastDraw(start - kRedrawInterval) {}

TDeleteLog::~TDeleteLog() {
    End();
}

bool TDeleteLog::Line(const std::string& text, bool removal) {
    if (failed) {
        unshownRemovals += removal ? 1 : 0;
    } else {
        auto now = std::chrono::steady_clock::now();
        if (batchLines == 0) {
            batchStart = now;
        }
        AddOutputLine(text, batch);
        ++batchLines;
        batchRemovals += removal ? 1 : 0;
        // The age is checked only when a line comes, as no timer runs: lines at 0, 40 and 100 ms
        // go out together with the third, and whatever is held after the last line waits for End.
        if (static_cast<size_t>(batchLines) >= kBatchLines || now - batchStart >= kWriteInterval) {
            Write();
        }
    }
    Step();
    return !failed;
}

void TDeleteLog::Write() {
    if (batch.empty()) {
        return;
    }
    if (outputShared) {
        EraseProgress();
    }
    if (!WriteOutputText(batch)) {
        failed = true;
        // The whole batch counts as unshown: if it held 10 lines, 7 of them removals, 7 are added.
        unshownRemovals += batchRemovals;
    }
    batch.clear();
    batchLines = 0;
    batchRemovals = 0;
}

void TDeleteLog::Step() {
    ++done;
    if (!showProgress) {
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastDraw >= kRedrawInterval) {
        lastDraw = now;
        Draw();
    }
}

void TDeleteLog::Draw() {
    std::string text = "\r\033[K" + verb + "... " + std::to_string(done) + " done";
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A rate over less than a second says little.
    if (elapsed.count() >= 1.0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, ", %.0f objects/s", done / elapsed.count());
        text += rate;
    }
    WriteAll(STDERR_FILENO, text);
    drawn = true;
}

void TDeleteLog::EraseProgress() {
    if (drawn) {
        WriteAll(STDERR_FILENO, "\r\033[K");
        drawn = false;
    }
}

void TDeleteLog::End() {
    Write();
    EraseProgress();
}
