// The LDIF record reader and the entry each record describes, as the built-in store's loader
// reads a file; and the reader's lines of each record, which its own parser of plain records
// may have made, against OpenLDAP's parser of the same bytes, and each DN the plain DN parser
// read against libldap's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInputFile.h"
#include "ldif/LdifEntry.h"
#include "ldif/TLdifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TLdifReader reader(FuzzInputFile(data, size, "input.ldif"));
    if (!reader.IsOpen()) {
        return 0;
    }
    std::vector<TLdifLine> lines;
    std::vector<TLdifLine> general;
    std::string problem;
    bool firstRecord = true;
    // Kept from record to record, as the loader keeps them.
    TDottedName name;
    TDnReading reading;
    while (reader.Next(lines, problem)) {
        std::string record(reinterpret_cast<const char*>(data) + reader.RecordOffset(),
                           reader.RecordLength());
        if (reader.EndsWithoutLineBreak()) {
            record += '\n';
        }
        if (ParseLdifRecord(record, general) != problem || general != lines) {
            std::abort();
        }
        if (problem.empty()) {
            TLdifEntry entry = ReadLdifEntry(lines, firstRecord);
            problem = entry.problem;
            if (problem.empty() && !entry.dn.empty()) {
                // The plain DN parser, after the DN before, against libldap's on the same DN.
                TDottedName general;
                problem = LdifEntryName(entry, name, TLdifParsers::kPlainFirst, reading);
                if (LdifEntryName(entry, general, TLdifParsers::kGeneralOnly) != problem ||
                    general != name) {
                    std::abort();
                }
            }
        }
        // The loader stops at the first record it refuses.
        if (!problem.empty()) {
            break;
        }
        firstRecord = false;
    }
    return 0;
}
