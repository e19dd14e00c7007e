#include "CliTerminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "D_Util.h"

namespace {
constexpr std::chrono::milliseconds kRedrawInterval(100);
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

void ReportReason(const std::string& reason) {
    std::cerr << "treefell-cli: " << reason << std::endl;
}

bool IsYes(const std::string& answer) {
    std::string word = TrimLeftChars(TrimRightChars(answer, " \t\r\n"), " \t");
    return SameTextAscii(word, "y") || SameTextAscii(word, "yes");
}

bool AskYes(const std::string& question) {
    std::cerr << question << " [y/yes to go on] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cerr << std::endl;
        return false;
    }
    return IsYes(answer);
}

TDeleteLog::TDeleteLog(bool showProgress, std::string verb)
    : showProgress(showProgress),
      outputShared(IsTerminal(STDOUT_FILENO)),
      verb(std::move(verb)),
      start(std::chrono::steady_clock::now()),
      lastDraw(start - kRedrawInterval) {}

TDeleteLog::~TDeleteLog() {
    Erase();
}

void TDeleteLog::Line(const std::string& text) {
    if (outputShared) {
        Erase();
    }
    std::cout << text << '\n' << std::flush;
    Step();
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
    std::cerr << text << std::flush;
    drawn = true;
}

void TDeleteLog::Erase() {
    if (drawn) {
        std::cerr << "\r\033[K" << std::flush;
        drawn = false;
    }
}
