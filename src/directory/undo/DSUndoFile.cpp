// The undo file of a deletion: every removed entry as LDIF, written as the deletion goes, so
// that the subtree can be put back.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "DSUndo.h"
#include "DSUndoReason.h"
#include "DSUndoTrust.h"
#include "D_NW.h"
#include "NETWIN32.h"
#include "WriteAll.h"

namespace {

constexpr size_t kLongestNamePart = 48;  // of the tree's and the container's part of a name
constexpr int kNameAttempts = 100;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Tree and container names come from a directory and may hold anything: only letters,
// digits, '-' and '=' go into a file name, every other byte becomes '_'.
std::string SafePart(const std::string& text) {
    std::string part;
    for (unsigned char c : DSStripLeadingDot(text)) {
        if (part.size() == kLongestNamePart) {
            break;
        }
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '=';
        part += safe ? static_cast<char>(c) : '_';
    }
    return part.empty() ? "_" : part;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Makes each missing folder of `folder` with mode 0700; those there already are left as
// they are.
bool MakeFolders(const std::string& folder, std::string& problem) {
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = DSUndoSystemReason(part + " cannot be made", errno);
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

std::string DSUndoSystemReason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

std::string DSUndoFolderFrom(const std::string& stateHome, const std::string& home) {
    // A relative XDG_STATE_HOME is ignored, as the XDG rules say.
    if (stateHome.starts_with('/')) {
        return stateHome + "/treefell/undo";
    }
    return home.starts_with('/') ? home + "/.local/state/treefell/undo" : std::string();
}

std::string DSUndoFolder() {
    return DSUndoFolderFrom(Environment("XDG_STATE_HOME"), Environment("HOME"));
}

TUndoFile::~TUndoFile() {
    if (file >= 0) {
        size_t kept = 0;
        FinishSync(kept);
        // Nothing is written after a failed write: its reason stands, and a file without its
        // closing line is read as one that may end cut off.
        if (!writeFailed && WriteAll(file, std::string(kUndoClosing) + "\n")) {
            fdatasync(file);
        }
        close(file);
    }
}

bool TUndoFile::CreateAt(const std::string& chosen, std::string& problem, bool& taken) {
    // Never an existing file, and never through a symbolic link: the file will hold what was
    // removed, password hashes too.
    file = open(chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    taken = file < 0 && errno == EEXIST;
    if (file < 0) {
        problem = taken ? chosen + " exists already; an undo file is never overwritten"
                        : DSUndoSystemReason(chosen + " cannot be made", errno);
        return false;
    }
    path = chosen;
    // The marker tells a reader that the file shows where it ends; files written before it
    // lack it.
    std::string header = std::string("version: 1\n") + kUndoEndsMarked + "\n\n";
    if (!WriteAll(file, header)) {
        problem = DSUndoSystemReason(path + " cannot be written", errno);
        unlink(path.c_str());
        close(file);
        file = -1;
        return false;
    }
    size = static_cast<off_t>(header.size());
    return true;
}

bool TUndoFile::Create(const std::string& tree, const std::string& container,
                       std::string& problem) {
    std::string folder = DSUndoFolder();
    if (folder.empty()) {
        problem = "no folder for undo files: neither XDG_STATE_HOME nor HOME is an absolute path";
        return false;
    }
    if (!MakeFolders(folder, problem) || !DSCheckUndoFolder(folder, problem)) {
        return false;
    }
    std::string stem = folder + "/" + SafePart(tree) + "_" + SafePart(container) + "_" +
                       UtcStamp() + "_" + std::to_string(getpid());
    // Two deletions in one second from one process (the window) take the next free number.
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        std::string name = stem + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".ldif";
        bool taken = false;
        if (CreateAt(name, problem, taken)) {
            problem.clear();
            return true;
        }
        if (!taken) {
            return false;
        }
    }
    return false;
}

bool TUndoFile::WriteSynced(const std::string& entry, const std::string& what) {
    // The file's end is where this entry goes only once a sync's write is done.
    WaitForSync();
    if (writeFailed) {
        return false;
    }
    // One write of the entry and its blank line: a stop in between leaves whole entries, and
    // an entry is whole only with its blank line.
    record.assign(entry).append("\n");
    if (!WriteAll(file, record)) {
        writeFailed = true;
        writeProblem = DSUndoSystemReason(path + " cannot be written", errno);
        // A part of an entry would read as a whole one: take it back if the file lets us.
        if (ftruncate(file, size) != 0) {
            writeProblem += "; its last entry is cut off";
        }
        writeProblem += "; " + what;
        return false;
    }
    size += static_cast<off_t>(record.size());
    return SyncAll(what);
}

bool TUndoFile::SyncAll(const std::string& what) {
    // Only once synced may an entry be removed.
    if (fdatasync(file) != 0) {
        writeFailed = true;
        writeProblem = DSUndoSystemReason(path + " cannot be synced to disk", errno) + "; " + what;
        return false;
    }
    return true;
}

bool TUndoFile::AppendUnsynced(const std::string& entry, const std::string& label) {
    unsynced.bytes.append(entry).append("\n");
    unsynced.labels.append(label);
    unsynced.ends.push_back({unsynced.bytes.size(), unsynced.labels.size()});
    return !writeFailed;
}

void TUndoFile::DropUnsynced() {
    unsynced.Clear();
}

bool TUndoFile::AppendLastState(const std::string& entry, const std::string& label) {
    return WriteSynced(entry, "the entry of " + label +
                                  " as it was removed is not in it, only as it was read before");
}

void TUndoFile::Unreadable(const std::string& label, const std::string& reason) {
    writeProblem = "the entry of " + label + " cannot be read (" + reason + "), so it is not in " +
                   path + " and was not removed";
}

bool TUndoFile::CutBack(off_t end) {
    size_t kept = 0;
    FinishSync(kept);
    DropUnsynced();
    if (writeFailed || end < 0) {
        return false;
    }
    // Entries from there on were never written.
    if (end >= size) {
        return true;
    }
    if (ftruncate(file, end) != 0 || lseek(file, end, SEEK_SET) != end) {
        writeFailed = true;
        writeProblem = DSUndoSystemReason(path + " cannot be cut back", errno) +
                       "; it also holds entries that were not removed";
        return false;
    }
    size = end;
    return SyncAll("it may still hold entries that were not removed");
}

void TUndoFile::HoldsUnremoved() {
    writeProblem = path +
                   " also holds entries that were not removed, among those removed; a restore "
                   "finds them there already";
}

bool DSOpenUndoFile(TContextHandle ctx, const std::string& container, const std::string& chosen,
                    bool turnedOff, TUndoFile& undo, std::string& problem) {
    if (turnedOff || !ClientUndoWanted()) {
        return true;
    }
    if (!chosen.empty()) {
        return DSCheckChosenUndoFolder(chosen, problem) && undo.CreateAt(chosen, problem);
    }
    std::string tree;
    DSGetTreeName(ctx, tree);
    return undo.Create(tree, container, problem);
}
