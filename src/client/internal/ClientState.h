#pragma once
// Hooks into the workstation client for tests and the benchmarks; the programs use none of
// them. The client's own state lies in internal/TWorkstationClient.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDirectoryStore;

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

// For tests of removals in flight: the started client's store of `tree` goes to `wrap`, and
// the store it gives back stands in its place. False when no such tree is connected.
using TStoreWrapper =
    std::function<std::unique_ptr<TDirectoryStore>(std::unique_ptr<TDirectoryStore>)>;
bool ClientWrapTreeStore(const std::string& tree, const TStoreWrapper& wrap);
