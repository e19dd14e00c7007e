// Times the deletion of a 100,000-object subtree twice on fresh copies of the same data:
// with the directory layer's walk and no window, then through the main window shown
// offscreen, and prints both times and their ratio.
// Arguments: the number of objects in the subtree (100000).

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchTree.h"
#include "WalkDelete.h"
#include "WindowDelete.h"

namespace {

constexpr double kTargetRatio = 1.5;

std::string MakeCopy(const std::filesystem::path& root, const std::string& name,
                     const TBenchTreeShape& shape, TBenchTreeCounts& counts) {
    std::filesystem::path folder = root / name;
    std::filesystem::create_directories(folder);
    counts = WriteBenchTree(folder.string(), shape);
    return (folder / "workstation.json").string();
}

bool Report(const char* how, const TDeleteOutcome& outcome, const TBenchTreeCounts& counts) {
    std::printf("%-22s %7.3f s wall, %7.3f s CPU  (%d leaf lines, %d container lines, %d errors)\n",
                how, outcome.seconds, outcome.cpuSeconds, outcome.leafLines, outcome.containerLines,
                outcome.errorLines);
    if (!outcome.problem.empty()) {
        std::printf("  not measured: %s\n", outcome.problem.c_str());
        return false;
    }
    bool complete = outcome.leafLines == counts.leaves &&
                    outcome.containerLines == counts.containers && outcome.errorLines == 0 &&
                    outcome.finalRemoval == 0 && outcome.subtreeGone;
    if (!complete) {
        std::printf(
            "  incomplete: expected %d leaf and %d container lines, no error, and the "
            "subtree gone\n",
            counts.leaves, counts.containers);
    }
    return complete;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TBenchTreeShape shape;
    if (argc > 1) {
        shape.objects = std::atoi(argv[1]);
    }

    std::string pattern =
        (std::filesystem::temp_directory_path() / "treefell-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    std::filesystem::path root = pattern;
    TBenchTreeCounts counts;
    std::string walkCopy = MakeCopy(root, "walk", shape, counts);
    std::string windowCopy = MakeCopy(root, "window", shape, counts);
    std::printf("subtree %s: %d objects (%d containers and %d leaves below it)\n",
                kBenchSubtreeName, 1 + counts.containers + counts.leaves, counts.containers,
                counts.leaves);

    TDeleteOutcome walk = DeleteByWalk(walkCopy);
    TDeleteOutcome window = DeleteThroughWindow(windowCopy);
    bool walkComplete = Report("walk, no window:", walk, counts);
    bool windowComplete = Report("window (offscreen):", window, counts);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!walkComplete || !windowComplete || walk.seconds <= 0 || walk.cpuSeconds <= 0) {
        return 1;
    }
    double ratio = window.seconds / walk.seconds;
    double cpuRatio = window.cpuSeconds / walk.cpuSeconds;
    std::printf("ratio window / walk: %.2f wall, %.2f CPU (target at most %.1f): %s\n", ratio,
                cpuRatio, kTargetRatio, ratio <= kTargetRatio ? "met" : "NOT MET");
    return 0;
}
