/*
 * Packs listed objects into one flat byte buffer and reads them back in order. A 32-bit count
 * opens the header; each record after it holds the flags, then name and base class, each behind a
 * length byte. Add and ReadNext keep separate positions, and Clear resets both.
 */
#include "internal/TBatchBytes.h"

#include <algorithm>
#include <cstring>

void TBatchBytes::Clear() {
    std::fill(bytes.begin(), bytes.begin() + kHeader, 0);
    writeEnd = kHeader;
    readOffset = kHeader;
    readIndex = 0;
}

bool TBatchBytes::Add(std::string_view name, uint32_t flags, std::string_view baseClass) {
    name = name.substr(0, kMaxName);
    baseClass = baseClass.substr(0, kMaxClass);
    // "Sales" with class "Unit" needs 4 + 1 + 5 + 1 + 4 = 15 bytes; a record that does not fit
    // leaves the batch unchanged.
    size_t need = sizeof(flags) + 1 + name.size() + 1 + baseClass.size();
    if (writeEnd + need > bytes.size()) {
        return false;
    }
    uint8_t* at = bytes.data() + writeEnd;
    std::memcpy(at, &flags, sizeof(flags));
    at += sizeof(flags);
    *at++ = static_cast<uint8_t>(name.size());
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = static_cast<uint8_t>(baseClass.size());
    std::memcpy(at, baseClass.data(), baseClass.size());
    writeEnd += static_cast<uint32_t>(need);
    uint32_t count = Count() + 1;
    std::memcpy(bytes.data(), &count, sizeof(count));
    return true;
}

uint32_t TBatchBytes::Count() const {
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), sizeof(count));
    return count;
}

TNWCode TBatchBytes::ReadNext(char* name, TObjectInfo& info) {
    if (readIndex >= Count()) {
        return kErrNoMoreObjects;
    }
    const uint8_t* at = bytes.data() + readOffset;
    // Clears what an earlier object left in baseClass, since the copy below adds no NUL.
    info = TObjectInfo{};
    std::memcpy(&info.flags, at, sizeof(info.flags));
    at += sizeof(info.flags);
    size_t nameSize = *at++;
    std::memcpy(name, at, nameSize);
    name[nameSize] = '\0';
    at += nameSize;
    size_t classSize = *at++;
    std::memcpy(info.baseClass, at, classSize);
    at += classSize;
    readOffset = static_cast<uint32_t>(at - bytes.data());
    ++readIndex;
    return 0;
}
