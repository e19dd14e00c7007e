// Times the window's listing of a container of many objects: from the double click on it in
// the containers list to both lists complete and drawn, on one copy of the data, for a few
// rounds, and prints each time and their median.
// Arguments: the objects in the container (100000) and the rounds (3).

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchClient.h"
#include "BenchTree.h"
#include "BenchWindow.h"
#include "DeleteOutcome.h"
#include "TListBox.h"

namespace {

constexpr double kTargetSeconds = 1.0;

// Seconds from the double click on List to the listing shown, or a negative number with
// `problem` set.
double ListOnce(const std::string& workstationPath, long objects, std::string& problem) {
    UseWorkstation(workstationPath);
    TAnsweringDesktop desktop;
    SetDesktop(&desktop);
    double seconds = -1;
    {
        TMainForm form;
        form.show();
        QApplication::processEvents();
        if (!ChooseInContainers(form, "Bench")) {
            problem = "the window does not list O=Bench";
        } else {
            form.ListBoxContainersDblClick();
            if (!ChooseInContainers(form, "List")) {
                problem = "the window does not list OU=List";
            }
        }
        if (problem.empty()) {
            QApplication::processEvents();
            TStopwatch stopwatch;
            form.ListBoxContainersDblClick();
            QApplication::processEvents();
            seconds = stopwatch.WallSeconds();
            if (form.ListBoxObjects->ItemCount() != objects) {
                problem = "the objects list shows " +
                          std::to_string(form.ListBoxObjects->ItemCount()) + " lines, not " +
                          std::to_string(objects);
                seconds = -1;
            }
        }
        form.close();
    }
    SetDesktop(nullptr);
    ForgetClient();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TBenchTreeShape shape;
    shape.objects = 1;
    shape.listed = argc > 1 ? std::atol(argv[1]) : 100000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    std::string pattern =
        (std::filesystem::temp_directory_path() / "treefell-bench-XXXXXX").string();
    if (shape.listed < 1 || mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "usage: treefell_bench_list [OBJECTS [ROUNDS]]\n");
        return 1;
    }
    TBenchTreeCounts counts;
    bool written = WriteBenchTree(pattern, shape, counts);
    std::vector<double> times;
    std::string problem = written ? "" : "the tree cannot be written";
    for (int round = 1; round <= rounds && problem.empty(); ++round) {
        double seconds = ListOnce(pattern + "/workstation.json", shape.listed, problem);
        if (problem.empty()) {
            std::printf("round %d: listing %s (%ld objects) in %.3f s\n", round, kBenchListName,
                        shape.listed, seconds);
            times.push_back(seconds);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    if (!problem.empty()) {
        std::printf("not measured: %s\n", problem.c_str());
        return 1;
    }
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf("median: listing %ld objects in %.3f s (target under %.1f s): %s\n", shape.listed,
                median, kTargetSeconds, median < kTargetSeconds ? "met" : "NOT MET");
    return 0;
}
