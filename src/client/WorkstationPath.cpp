// Which workstation file the client reads.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "internal/TWorkstationConfig.h"

namespace {

// stat follows symbolic links, so a dangling link counts as absent, while a directory of that name
// counts as present.
bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Only absolute folders count: a relative one would depend on the current folder.
std::string Under(const std::string& folder, const std::string& rest) {
    // The empty result means "no such place", which the search skips.
    return !folder.empty() && folder.front() == '/' ? folder + rest : std::string();
}

// An unset variable reads as an empty one, since a std::string must not be built from a null
// pointer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string WorkstationPathFrom(const std::string& named, const std::string& programFolder,
                                const std::string& configHome, const std::string& home,
                                const std::string& systemFolder) {
    if (!named.empty()) {
        // Taken as it stands, relative or not there at all, so a wrong name doesn't silently fall
        // back to another file.
        return named;
    }
    const std::string beside = Under(programFolder, "/workstation.json");
    // An XDG_CONFIG_HOME that is not absolute is ignored, as the XDG rules say.
    const std::string user = !Under(configHome, "/").empty()
                                 ? Under(configHome, "/treefell/workstation.json")
                                 : Under(home, "/.config/treefell/workstation.json");
    const std::string system = Under(systemFolder, "/workstation.json");
    // The order is the precedence. An absolute configHome replaces home even when its file is
    // missing; with "conf" and "/home/u", the second candidate is
    // "/home/u/.config/treefell/workstation.json".
    for (const std::string& candidate : {beside, user, system}) {
        if (!candidate.empty() && Exists(candidate)) {
            return candidate;
        }
    }
    // Empty when programFolder is empty or relative.
    return beside;
}

std::string WorkstationPath() {
    std::error_code error;
    // With the error_code form a failed read doesn't throw; the program's folder is then passed as
    // empty.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return WorkstationPathFrom(
        Environment("TREEFELL_WORKSTATION"), error ? std::string() : program.parent_path().string(),
        Environment("XDG_CONFIG_HOME"), Environment("HOME"), "/etc/treefell");
}
