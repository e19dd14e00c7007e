/*
 * Puts a byte buffer into a file and returns its path. The first call makes the folder and keeps
 * it in a static, later calls truncate and refill the same file, and the static's destructor
 * removes the folder at a normal exit.
 */
#include "FuzzInputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

struct TInputFolder {
    std::string folder;
    std::string path;
    ~TInputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::string& FuzzInputFile(const uint8_t* data, size_t size, const char* name) {
    // Runs on the first call only, so a different name given later has no effect.
    static TInputFolder input = [name] {
        std::string base = std::filesystem::temp_directory_path() / "treefell-fuzz-XXXXXX";
        if (mkdtemp(base.data()) == nullptr) {
            Fail("mkdtemp");
        }
        return TInputFolder{base, base + "/" + name};
    }();
    // Owner-only, as the undo reader accepts only a file nobody else may have written.
    int file = open(input.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        Fail(input.path.c_str());
    }
    size_t written = 0;
    while (written < size) {
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t count = write(file, data + written, size - written);
        if (count < 0) {
            Fail("write");
        }
        written += static_cast<size_t>(count);
    }
    close(file);
    return input.path;
}
