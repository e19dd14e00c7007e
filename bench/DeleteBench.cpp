// Times the deletion of a 100,000-object subtree on fresh copies of the same data: with the
// directory layer's walk and no window, and through the main window shown offscreen, in
// turn for a few rounds, and prints each time, the best of each and their ratio. The best
// of several rounds is what the code costs; the others include what else the machine ran.
// Arguments: the number of objects in the subtree (100000) and of rounds (3).

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchTree.h"
#include "WalkDelete.h"
#include "WindowDelete.h"

namespace {

constexpr double kTargetRatio = 1.25;

std::string MakeCopy(const std::filesystem::path& root, const std::string& name,
                     const TBenchTreeShape& shape, TBenchTreeCounts& counts) {
    std::filesystem::path folder = root / name;
    std::filesystem::create_directories(folder);
    if (!WriteBenchTree(folder.string(), shape, counts)) {
        std::fprintf(stderr, "cannot write the tree in %s\n", folder.c_str());
        std::exit(1);
    }
    return (folder / "workstation.json").string();
}

bool Report(const char* how, const TDeleteOutcome& outcome, const TBenchTreeCounts& counts) {
    std::printf("%-24s %7.3f s wall, %7.3f s CPU  (%d leaf lines, %d container lines, %d errors)\n",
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
            "  incomplete: expected %ld leaf and %ld container lines, no error, and the "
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
        shape.objects = std::atol(argv[1]);
    }

    std::string pattern =
        (std::filesystem::temp_directory_path() / "treefell-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    std::filesystem::path root = pattern;
    // The window's deletions write undo files: into the benchmark's folder, not the user's.
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TBenchTreeCounts counts;
    TDeleteOutcome bestWalk;
    TDeleteOutcome bestWindow;
    bool complete = true;
    for (int round = 1; round <= rounds && complete; ++round) {
        std::string walkCopy = MakeCopy(root, "walk" + std::to_string(round), shape, counts);
        std::string windowCopy = MakeCopy(root, "window" + std::to_string(round), shape, counts);
        if (round == 1) {
            std::printf("subtree %s: %ld objects (%ld containers and %ld leaves below it)\n",
                        kBenchSubtreeName, 1 + counts.containers + counts.leaves, counts.containers,
                        counts.leaves);
        }
        TDeleteOutcome walk = DeleteByWalk(walkCopy);
        TDeleteOutcome window = DeleteThroughWindow(windowCopy);
        std::printf("round %d\n", round);
        complete = Report("  walk, no window:", walk, counts) &&
                   Report("  window (offscreen):", window, counts);
        if (round == 1 || walk.seconds < bestWalk.seconds) {
            bestWalk = walk;
        }
        if (round == 1 || window.seconds < bestWindow.seconds) {
            bestWindow = window;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!complete || bestWalk.seconds <= 0 || bestWalk.cpuSeconds <= 0) {
        return 1;
    }
    double ratio = bestWindow.seconds / bestWalk.seconds;
    std::printf(
        "best: walk %.3f s, window %.3f s; ratio window / walk %.2f (target at most %.2f): "
        "%s\n",
        bestWalk.seconds, bestWindow.seconds, ratio, kTargetRatio,
        ratio <= kTargetRatio ? "met" : "NOT MET");
    return 0;
}
