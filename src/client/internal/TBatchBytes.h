#pragma once
// A result buffer's bytes: a 32-bit object count, then per object its 32-bit flags, its
// name (a length byte and up to 255 bytes) and its base class (a length byte and up to 135
// bytes), packed without gaps, so long names leave room for fewer objects.

#include <cstdint>
#include <string_view>
#include <vector>

#include "NTypes.h"

class TBatchBytes {
public:
    explicit TBatchBytes(uint32_t size) : bytes(size, 0) { Clear(); }

    // Empties the buffer and puts the read position at its first object.
    void Clear();
    // False when the object does not fit in what is left of the buffer.
    bool Add(std::string_view name, uint32_t flags, std::string_view baseClass);
    uint32_t Count() const;
    // The next object into a kObjectNameSize-byte name; kErrNoMoreObjects after the last.
    TNWCode ReadNext(char* name, TObjectInfo& info);
    uint32_t ReadIndex() const { return readIndex; }  // objects read so far

    static constexpr size_t kMaxName = kObjectNameSize - 1;
    static constexpr size_t kMaxClass = sizeof(TObjectInfo::baseClass) - 1;

private:
    static constexpr uint32_t kHeader = sizeof(uint32_t);

    std::vector<uint8_t> bytes;
    uint32_t writeEnd = kHeader;
    uint32_t readOffset = kHeader;
    uint32_t readIndex = 0;
};
