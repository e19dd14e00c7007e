#pragma once
// Hooks into the workstation client for tests and the benchmarks; the programs use none of
// them. The client's own state lies in internal/TWorkstationClient.h.

#include <string>
#include <vector>

// For leak checks: the contexts and result buffers alive, 0 once every caller released its own.
int ClientLiveContexts();
int ClientLiveBuffers();

// For a fresh start per test or round: forgets connections, contexts, buffers and trees, so
// the next ClientStart reads the workstation file again.
void ClientShutdown();

// For checking what a listing asked of the client: while on, every container name passed
// to ClientListSubordinates is recorded in order.
void ClientRecordListRequests(bool on);
const std::vector<std::string>& ClientListRequests();
