// Writes the benchmark tree for any size: treefell_bench_tree FOLDER OBJECTS [LISTED] makes
// FOLDER/tree.ldif, with OBJECTS objects in the subtree OU=Top,O=Bench and LISTED leaves in
// OU=List,O=Bench, and FOLDER/workstation.json naming it. Prints the subtree's containers
// and leaves.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BenchTree.h"

namespace {

bool ReadCount(const char* text, long& count) {
    char* end = nullptr;
    errno = 0;
    count = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && count >= 0 && count <= 100000000;
}

}  // namespace

int main(int argc, char** argv) {
    TBenchTreeShape shape;
    if (argc < 3 || argc > 4 || !ReadCount(argv[2], shape.objects) || shape.objects < 1 ||
        (argc == 4 && !ReadCount(argv[3], shape.listed))) {
        std::fprintf(stderr, "usage: treefell_bench_tree FOLDER OBJECTS [LISTED]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    TBenchTreeCounts counts;
    if (error || !WriteBenchTree(argv[1], shape, counts)) {
        std::fprintf(stderr, "treefell_bench_tree: cannot write the tree in %s\n", argv[1]);
        return 1;
    }
    std::printf("%ld containers, %ld leaves\n", counts.containers, counts.leaves);
    return 0;
}
