// The workstation file, read as every program reads it at start-up.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "internal/TWorkstationConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TWorkstationConfig config;
    ReadWorkstation(FuzzInputFile(data, size, "workstation.json"), config);
    return 0;
}
