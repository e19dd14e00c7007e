#pragma once
// Inspection and reset of the workstation client, for tests and tools.

#include <string>
#include <vector>

// Contexts and result buffers currently alive: both are 0 when every caller released its own.
int ClientLiveContexts();
int ClientLiveBuffers();

// Forgets everything the client holds (connections, contexts, buffers, trees); the next
// ClientStart reads the workstation file again.
void ClientShutdown();

// While on, every container name passed to ClientListSubordinates is recorded in order.
void ClientRecordListRequests(bool on);
const std::vector<std::string>& ClientListRequests();
