#include "BenchClient.h"

#include <cstdlib>

#include "D_NW.h"
#include "internal/ClientState.h"

void UseWorkstation(const std::string& workstationPath) {
    setenv("TREEFELL_WORKSTATION", workstationPath.c_str(), 1);
    ForgetClient();
}

// The program keeps its one connection for the life of the process; a second run in the
// same process must drop it as well as the client's state.
void ForgetClient() {
    ClientShutdown();
    NWConnHandle = kNoConnection;
}

bool BenchSubtreeListed(TContextHandle ctx) {
    TStringList containers;
    DSListObjects(ctx, ".Bench", &containers, nullptr, "", false);
    return containers.IndexOf("Top") >= 0;
}
