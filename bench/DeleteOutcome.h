#pragma once
// What one timed deletion of the benchmark subtree did.

#include <chrono>
#include <ctime>
#include <string>

#include "NTypes.h"

struct TDeleteOutcome {
    double seconds = 0;     // on the wall clock
    double cpuSeconds = 0;  // of this process, which other work on the machine does not swell
    int leafLines = 0;
    int containerLines = 0;
    int errorLines = 0;
    TNWCode finalRemoval = -1;
    bool subtreeGone = false;
    std::string problem;  // empty when the run could be made
};

// Wall-clock and process CPU time since it was made.
class TStopwatch {
public:
    TStopwatch() : wallStart(std::chrono::steady_clock::now()), cpuStart(CpuNow()) {}
    void Stop(TDeleteOutcome& outcome) const {
        outcome.seconds = WallSeconds();
        outcome.cpuSeconds = CpuNow() - cpuStart;
    }
    double WallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }

private:
    static double CpuNow() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    }

    std::chrono::steady_clock::time_point wallStart;
    double cpuStart;
};
