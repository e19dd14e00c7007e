#pragma once
// The desktop seam on Qt: the application's override cursor, QMessageBox, the event loop
// and the desktop's handler for addresses and documents.

#include <QElapsedTimer>
#include <cstdint>

#include "TDesktop.h"

class TQtDesktop : public TDesktop {
public:
    TCursorShape ScreenCursor() override;
    void SetScreenCursor(TCursorShape shape) override;
    TMsgAnswer MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) override;
    // The details are the box's informative text: a second paragraph, shown without asking.
    TMsgAnswer DetailedMessageBox(TMsgKind kind, const std::string& text,
                                  const std::string& details, TMsgButtons buttons) override;
    // Called for every object of a walk: events are processed only when some time has
    // passed since the last time, so most calls cost one read of a coarse clock.
    void ProcessMessages() override;
    int ShellExecuteOpen(const std::string& file, const std::string& parameters,
                         const std::string& folder, int show) override;

    static constexpr int kProcessIntervalMs = 15;

private:
    QElapsedTimer sinceProcessed;
    int64_t coarseProcessed = 0;  // the coarse clock then, in ns
};
