#pragma once
// A provider and its read-only copy for one test: two private slapd servers for o=Lab with
// syncrepl between them, the provider with the syncprov overlay, the copy (consumer) with
// syncrepl and an updateref that names the provider. Both stop when the object goes.

#include <functional>
#include <string>

#include "TSlapdServer.h"

class TSlapdReplica {
public:
    // The provider loads `ldif`; the copy starts empty and takes it over syncrepl.
    explicit TSlapdReplica(const std::string& ldif);

    // Whether both started and the copy holds `count` entries at and below `base` within the
    // bound of WithinBound.
    bool CopyHolds(const std::string& base, size_t count) const;

    TSlapdServer provider;
    TSlapdServer consumer;
};

// Whether `done` holds within ten seconds, asked every tenth of one.
bool WithinBound(const std::function<bool()>& done);
