#pragma once
// The LDIF files the project ships, as tests read them against each other: the demo tree's
// and the fuzz corpora of LDIF and undo files.

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> CorpusLdifFiles() {
    std::vector<std::string> paths;
    for (const char* folder : {DEMO_FOLDER, FUZZ_CORPUS "/ldif", FUZZ_CORPUS "/undo"}) {
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            if (file.path().extension() == ".ldif") {
                paths.push_back(file.path().string());
            }
        }
    }
    return paths;
}
