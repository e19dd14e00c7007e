#pragma once
// The one Qt application of a test program. Its windows are drawn offscreen unless
// QT_QPA_PLATFORM names another platform, and closing the last one quits nothing.

#include <QApplication>
#include <memory>
#include <string>

class TQtTestApplication {
public:
    explicit TQtTestApplication(const std::string& programName);
    TQtTestApplication(const TQtTestApplication&) = delete;
    TQtTestApplication& operator=(const TQtTestApplication&) = delete;

private:
    // QApplication keeps the arguments it was made with.
    std::string name;
    int argc = 1;
    char* argv[2];
    std::unique_ptr<QApplication> application;
};
