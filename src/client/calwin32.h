#pragma once
// Client start-up.

#include "NTypes.h"

// Starts the workstation client (both arguments 0). 0 = ready.
TNWCode ClientStart(uint32_t reserved1, uint32_t reserved2);
