// Whom an undo file trusts: nobody but the user may change the file or the folders it is
// written in, or a restore would put back what another user wrote.

#include "DSUndoTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "OwnerOnly.h"

namespace {

constexpr mode_t kWrite = S_IWGRP | S_IWOTH;
constexpr int kFoldersChecked = 3;  // undo, treefell and the state home

bool StatFolder(const std::string& folder, struct stat& info, std::string& problem) {
    if (stat(folder.c_str(), &info) != 0) {
        problem = folder + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        problem = folder + ": is not a folder";
        return false;
    }
    return true;
}

// The folder that holds `path`: "." for a bare name.
std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool DSCheckUndoFolder(const std::string& folder, std::string& problem) {
    std::string at = folder;
    for (int checked = 0; checked < kFoldersChecked; ++checked, at = Parent(at)) {
        struct stat info {};
        if (!StatFolder(at, info, problem)) {
            return false;
        }
        problem = OwnedByAnother(at, "the folder", info);
        if (problem.empty()) {
            problem = OpenToOthers(at, "the folder", info, kWrite);
        }
        if (!problem.empty()) {
            return false;
        }
    }
    return true;
}

bool DSCheckChosenUndoFolder(const std::string& chosen, std::string& problem) {
    std::string folder = Parent(chosen);
    struct stat info {};
    if (!StatFolder(folder, info, problem)) {
        return false;
    }
    // In a sticky folder only the file's owner may remove or rename the file.
    if (info.st_uid != 0) {
        problem = OwnedByAnother(folder, "the folder", info);
    }
    if (problem.empty() && (info.st_mode & S_ISVTX) == 0) {
        problem = OpenToOthers(folder, "the folder", info, kWrite);
    }
    return problem.empty();
}

bool DSCheckUndoFileOwner(int file, const std::string& path, std::string& problem) {
    struct stat info {};
    if (fstat(file, &info) != 0) {
        problem = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    problem = OwnedByAnother(path, "the undo file", info);
    if (problem.empty()) {
        problem = OpenToOthers(path, "the undo file", info, kWrite);
    }
    return problem.empty();
}
