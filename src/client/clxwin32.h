#pragma once
// The workstation's connections.

#include "NTypes.h"

// The primary connection's reference. 0 = found.
TNWCode ClientPrimaryConnection(TConnRef* ref);

// Scans the connections in order: position starts at 0 and is advanced by each call.
// 0 = the next reference is given; anything else ends the scan.
TNWCode ClientScanConnections(uint32_t* position, TConnRef* ref);

// One text item of a connection (kind 4: tree name) into a buffer of `size` bytes, NUL-terminated.
TNWCode ClientConnectionText(TConnRef ref, uint32_t kind, uint32_t size, char* buffer);

// Opens a connection by reference (open state 1, reserved 0).
TNWCode ClientOpenConnection(TConnRef ref, uint32_t openState, uint32_t reserved,
                             TConnHandle* handle);
