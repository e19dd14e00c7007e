#pragma once
// Stopping a deletion from outside: while a TStopSignals lives, the first SIGINT or SIGTERM
// is only recorded, and the deletion reads it between two removals. The handler puts itself
// back to the default, so a second signal ends the process at once.

class TStopSignals {
public:
    TStopSignals();
    ~TStopSignals();  // the dispositions from before
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;
};

// The signal that asked for a stop, or 0.
int StopSignal();
