// Starting and resetting the workstation client, and what tests inspect of it.

#include <algorithm>

#include "ClientState.h"
#include "TWorkstationClient.h"
#include "calwin32.h"
#include "ldap/TLdapStore.h"
#include "memory/TMemoryStore.h"

namespace {

// The user of a tree is the one of the first connection to it that names one, the primary
// connection before the others.
std::optional<TDottedName> UserOfTree(const TWorkstationConfig& config, const std::string& key) {
    std::vector<const TConnectionConfig*> order;
    for (const auto& connection : config.connections) {
        if (TreeKey(connection.tree) == key && connection.user) {
            order.insert(connection.primary ? order.begin() : order.end(), &connection);
        }
    }
    return order.empty() ? std::nullopt : order.front()->user;
}

// A tree on a directory server takes its user from the server, not from the connection.
TNWCode OpenStore(const TTreeConfig& content, std::optional<TDottedName> user,
                  std::unique_ptr<TDirectoryStore>& opened) {
    if (content.ldap) {
        auto store = std::make_unique<TLdapStore>(*content.ldap, content.defaultContext);
        TNWCode code = store->Open();
        opened = std::move(store);
        return code;
    }
    auto store =
        std::make_unique<TMemoryStore>(content.ldifPath, std::move(user), content.defaultContext);
    TNWCode code = store->Load();
    opened = std::move(store);
    return code;
}

// A tree that no "trees" entry describes is connected as an empty directory.
TNWCode ConnectTree(const TWorkstationConfig& config, const TConnectionConfig& connection) {
    TWorkstationClient& client = Client();
    std::string key = TreeKey(connection.tree);
    if (client.trees.count(key) != 0) {
        return 0;
    }
    auto tree = std::make_unique<TTree>();
    tree->name = TrimmedTreeName(connection.tree);
    auto found = config.trees.find(key);
    TTreeConfig content = found != config.trees.end() ? found->second : TTreeConfig{};
    if (TNWCode code = OpenStore(content, UserOfTree(config, key), tree->store)) {
        return code;
    }
    tree->faults = std::move(content.faults);
    client.trees.emplace(key, std::move(tree));
    return 0;
}

}  // namespace

TWorkstationClient& Client() {
    static TWorkstationClient client;
    return client;
}

uint32_t NewHandle() {
    static uint32_t last = 0;
    return ++last;
}

TNWCode ClientStart(uint32_t, uint32_t) {
    TWorkstationClient& client = Client();
    if (client.started) {
        return 0;
    }
    TWorkstationConfig config;
    if (!ReadWorkstation(WorkstationPath(), config)) {
        return kErrClientNotStarted;
    }
    if (config.startFault) {
        return *config.startFault;
    }
    for (const auto& connection : config.connections) {
        if (!TreeKey(connection.tree).empty()) {
            if (TNWCode code = ConnectTree(config, connection)) {
                ClientShutdown();
                return code;
            }
        }
    }
    for (const auto& connection : config.connections) {
        auto tree = client.trees.find(TreeKey(connection.tree));
        client.connections.push_back(
            TConnection{connection.tree, tree != client.trees.end() ? tree->second.get() : nullptr,
                        connection.primary});
    }
    client.started = true;
    return 0;
}

int ClientLiveContexts() {
    return static_cast<int>(Client().contexts.size());
}

int ClientLiveBuffers() {
    return static_cast<int>(Client().buffers.size());
}

void ClientShutdown() {
    TWorkstationClient& client = Client();
    bool recording = client.recordListRequests;
    client = TWorkstationClient{};
    client.recordListRequests = recording;
}

// Turning the recording on starts a new record; turning it off keeps the last one to read.
void ClientRecordListRequests(bool on) {
    Client().recordListRequests = on;
    if (on) {
        Client().listRequests.clear();
    }
}

const std::vector<std::string>& ClientListRequests() {
    return Client().listRequests;
}
