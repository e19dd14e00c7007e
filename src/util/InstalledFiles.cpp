/*
 * Finds a file that carries the program's name with another extension, beside the program or in a
 * data folder reached from there. When neither place has it, the path beside the program is
 * returned, so the result may name no existing file.
 */
#include "InstalledFiles.h"

#include <sys/stat.h>

#include "D_Util.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string ShippedFileWithExt(const std::string& programFile, const std::string& ext,
                               const std::string& dataFromProgram) {
    const std::string beside = ChangeExt(programFile, ext);
    const size_t slash = beside.find_last_of('/');
    // Only a program with an absolute path has a folder to look in; never the current one.
    if (slash == std::string::npos || beside.front() != '/' || dataFromProgram.empty() ||
        IsRegularFile(beside)) {
        return beside;
    }
    // With "/opt/bin/tool.dat" and "../share" this makes "/opt/bin/../share/tool.dat"; the last
    // piece brings its own slash.
    const std::string installed =
        beside.substr(0, slash) + "/" + dataFromProgram + beside.substr(slash);
    return IsRegularFile(installed) ? installed : beside;
}

std::string ExeShippedFileWithExt(const std::string& ext) {
    return ShippedFileWithExt(ExeFileName(), ext, TREEFELL_DATA_FROM_PROGRAM);
}
