// The LDIF record reader and the entry each record describes, as the built-in store's loader
// reads a file.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "ldif/LdifEntry.h"
#include "ldif/TLdifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TLdifReader reader(FuzzInputFile(data, size, "input.ldif"));
    if (!reader.IsOpen()) {
        return 0;
    }
    std::vector<TLdifLine> lines;
    std::string problem;
    bool firstRecord = true;
    while (reader.Next(lines, problem)) {
        if (problem.empty()) {
            TLdifEntry entry = ReadLdifEntry(lines, firstRecord);
            TDottedName name;
            problem = entry.problem.empty() && !entry.dn.empty() ? LdifEntryName(entry, name)
                                                                 : entry.problem;
        }
        // The loader stops at the first record it refuses.
        if (!problem.empty()) {
            break;
        }
        firstRecord = false;
    }
    return 0;
}
