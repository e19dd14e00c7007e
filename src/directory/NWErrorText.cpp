// Readable text for result codes, from the error-text library and the system.

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "D_NW.h"
#include "D_Util.h"

namespace {

constexpr const char* kErrorLibraryName = "libnwerr.so";
constexpr const char* kUnknownError = "Unknown error";
constexpr size_t kSystemTextLength = 255;

using TStrError = const char* (*)(int32_t);

// Only absolute paths: a bare name without a slash is looked up on the system library path,
// which never includes the current folder; a relative path would.
void* LoadErrorLibrary(const std::string& programFolder) {
    if (!programFolder.empty() && programFolder.front() == '/') {
        std::string path = programFolder + "/" + kErrorLibraryName;
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
    }
    return dlopen(kErrorLibraryName, RTLD_NOW | RTLD_LOCAL);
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

void NWReportError(TNWCode code, const std::string& what) {
    if (code == 0) {
        return;
    }
    ShowMsg(TMsgKind::Error, what + " returned error " + NWErrorText(code));
}
