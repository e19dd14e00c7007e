// Times lines arriving one by one in a shown, sorted list box while the window stays live:
// pending events are processed every 15 ms, as the program's desktop does during a walk.
// Lines are appended as the deletion log appends them, and filed in batches.
// Arguments: the number of lines (100000) and the slice in ms (15; 0 processes events after
// every line).

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "TListBox.h"
#include "TListBoxText.h"

namespace {

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

std::string LogLine(std::mt19937& random) {
    return "Deleted User: u" + std::to_string(random() % 1000000) + ".Branch" +
           std::to_string(random() % 100) + ".Bench";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    qint64 sliceMs = argc > 2 ? std::atoi(argv[2]) : 15;

    TListBox box;
    box.resize(400, 300);
    box.show();
    QApplication::processEvents();
    box.SetSorted(true);

    std::mt19937 random(1);
    QElapsedTimer total;
    QElapsedTimer slice;
    total.start();
    double cpuStart = CpuSeconds();
    slice.start();
    int turns = 0;
    for (int i = 0; i < count; ++i) {
        box.Items().Append(LogLine(random));
        if (slice.elapsed() >= sliceMs) {
            QApplication::processEvents();
            slice.restart();
            ++turns;
        }
    }
    QApplication::processEvents();
    double seconds = total.nsecsElapsed() / 1e9;
    double cpuSeconds = CpuSeconds() - cpuStart;

    bool ordered = true;
    for (int i = 1; i < box.ItemCount(); ++i) {
        std::string before = box.ItemText(i - 1);
        std::string after = box.ItemText(i);
        ordered = ordered && CompareLines(TLineKey(), before, TLineKey(), after) <= 0;
    }
    std::printf(
        "list box: %d sorted lines (append), events every %lld ms: %.3f s wall, %.3f s CPU (%.2f "
        "us "
        "CPU a line, %d event turns), %s\n",
        box.ItemCount(), static_cast<long long>(sliceMs), seconds, cpuSeconds,
        cpuSeconds * 1e6 / count, turns, ordered ? "in order" : "OUT OF ORDER");
    return ordered && box.ItemCount() == count ? 0 : 1;
}
