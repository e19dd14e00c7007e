/*
 * Sets the platform variable first, because QApplication picks its platform plugin while it is
 * being constructed.
 */
#include "TQtTestApplication.h"

#include <cstdlib>

TQtTestApplication::TQtTestApplication(const std::string& programName)
    : name(programName), argv{name.data(), nullptr} {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}
