// Readable text for result codes, from the error-text library and the system.

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "D_NW.h"
#include "D_Util.h"

namespace {

constexpr const char* kErrorLibraryName = "libnwerr.so";
constexpr const char* kUnknownError = "Unknown error";
constexpr size_t kSystemTextLength = 255;

using TStrError = const char* (*)(int32_t);

}  // namespace

std::vector<std::string> NWLibrarySearchFolders() {
    // The loader's own list for this program: LD_LIBRARY_PATH, the program's run path and
    // the system's folders, as it would try them.
    std::vector<std::string> folders;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (self != nullptr && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned index = 0; index < info->dls_cnt; ++index) {
                std::string folder = info->dls_serpath[index].dls_name;
                if (folder.starts_with('/')) {
                    folders.push_back(folder);
                }
            }
        }
    }
    if (self != nullptr) {
        dlclose(self);
    }
    return folders;
}

namespace {

bool SearchPathHasRelativeEntry() {
    const char* searchPath = std::getenv("LD_LIBRARY_PATH");
    if (searchPath == nullptr || *searchPath == '\0') {
        return false;
    }
    const std::string text = searchPath;
    for (size_t start = 0;;) {
        size_t end = text.find_first_of(":;", start);
        if (text.compare(start, 1, "/") != 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

// The loader reads an empty or relative entry of LD_LIBRARY_PATH against the current folder.
// With such an entry present, the bare name is not handed to the loader; the absolute
// folders of its search list are tried one by one instead.
void* LoadFromSystemPath() {
    if (!SearchPathHasRelativeEntry()) {
        return dlopen(kErrorLibraryName, RTLD_NOW | RTLD_LOCAL);
    }
    for (const std::string& folder : NWLibrarySearchFolders()) {
        std::string path = folder + "/" + kErrorLibraryName;
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
    }
    return nullptr;
}

// Only absolute paths, never one relative to the current folder: the program's own folder
// first, then the system library path.
void* LoadErrorLibrary(const std::string& programFolder) {
    if (!programFolder.empty() && programFolder.front() == '/') {
        std::string path = programFolder + "/" + kErrorLibraryName;
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
    }
    return LoadFromSystemPath();
}

// glibc answers "Unknown error N" for a number it has no text for.
std::string SystemErrorText(TNWCode code) {
    char buffer[kSystemTextLength + 1] = {};
    std::string text = strerror_r(code, buffer, sizeof buffer);
    if (text.starts_with(kUnknownError)) {
        return std::string();
    }
    return TrimRightChars(text.substr(0, kSystemTextLength), " \r\n.");
}

}  // namespace

std::string NWProgramFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string NWErrorTextFrom(TNWCode code, const std::string& programFolder) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%.4X", static_cast<uint32_t>(code));
    void* library = LoadErrorLibrary(programFolder);
    if (library == nullptr) {
        return hex;
    }
    std::string message = kUnknownError;
    if (auto strError = reinterpret_cast<TStrError>(dlsym(library, "NWstrerror"))) {
        const char* text = strError(code);
        message = text != nullptr ? text : "";  // copied before the library goes away
    }
    if (message == kUnknownError) {
        message = SystemErrorText(code);
    }
    dlclose(library);
    return std::string(hex) + " (" + message + ")";
}

std::string NWErrorText(TNWCode code) {
    return NWErrorTextFrom(code, NWProgramFolder());
}

void NWReportError(TNWCode code, const std::string& what, const std::string& details) {
    if (code == 0) {
        return;
    }
    ShowMsg(TMsgKind::Error, what + " returned error " + NWErrorText(code), details);
}
