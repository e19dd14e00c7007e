// The undo-file reader, as `treefell-cli restore` reads a file it is given.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "undo/DSUndo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TUndoEntry> entries;
    std::string warning;
    std::string problem;
    DSReadUndoEntries(FuzzInputFile(data, size, "undo.ldif"), entries, warning, problem);
    return 0;
}
