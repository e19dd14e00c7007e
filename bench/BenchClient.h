#pragma once
// The client as each timed run needs it: started afresh on its own copy of the data.

#include <string>

#include "NTypes.h"

// Forgets the client and its connection, so that the next InitNetWare starts it on the
// workstation file given.
void UseWorkstation(const std::string& workstationPath);
void ForgetClient();

// Whether the container Top is still listed under O=Bench through ctx.
bool BenchSubtreeListed(TContextHandle ctx);
