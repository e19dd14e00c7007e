// Starting and resetting the workstation client, and what tests inspect of it.

#include <filesystem>
#include <unordered_map>

#include "ClientReport.h"
#include "calwin32.h"
#include "internal/ClientState.h"
#include "internal/TWorkstationClient.h"
#include "ldap/TLdapStore.h"
#include "memory/TJournal.h"
#include "memory/TMemoryStore.h"

namespace {

// The user of each tree (by TreeKey) is the one of the first connection to it that names
// one, the primary connection before the others. One pass, however many connections.
std::unordered_map<std::string, const TConnectionConfig*> UsersOfTrees(
    const TWorkstationConfig& config) {
    std::unordered_map<std::string, const TConnectionConfig*> users;
    for (const auto& connection : config.connections) {
        if (connection.user) {
            auto [slot, added] = users.emplace(TreeKey(connection.tree), &connection);
            if (!added && connection.primary) {
                slot->second = &connection;
            }
        }
    }
    return users;
}

// A file by where it really is, so that a link to it names the same file.
std::string FileKey(const std::string& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? path : real.string();
}

// Two trees writing one journal would replay each other's removals, and a journal that is a
// tree's LDIF file would be written into it: each file must have one job.
bool FilesApart(const std::string& workstation, const TWorkstationConfig& config) {
    std::unordered_map<std::string, std::string> owners;  // file -> what it is, for the reason
    for (const auto& [key, tree] : config.trees) {
        if (!tree.ldifPath.empty()) {
            owners.emplace(FileKey(tree.ldifPath), "the LDIF file of trees." + tree.name);
        }
    }
    for (const auto& [key, tree] : config.trees) {
        if (tree.ldifPath.empty()) {
            continue;
        }
        std::string journal = JournalPathFor(tree.ldifPath);
        auto [owner, added] = owners.emplace(FileKey(journal), "the journal of trees." + tree.name);
        if (!added) {
            ClientReport(workstation + ": the journal of trees." + tree.name + " (" + journal +
                         ") is also " + owner->second);
            return false;
        }
    }
    return true;
}

// A default name context that names no container would make every tree change fail; the
// tree starts at "[Root]" instead, said once.
void CheckDefaultContext(const std::string& workstation, const TDottedName& given, TTree& tree) {
    TDottedName context;
    TDottedName canonical;
    bool container = false;
    if (tree.store->DefaultNameContext(context) == 0 &&
        tree.store->Find(context, canonical, container) == 0 && container) {
        return;
    }
    ClientReport(workstation + ": warning: the default context \"" +
                 FormatDottedName(given, false) + "\" of tree " + tree.name +
                 " names no container; the tree starts at " + kRootName);
    tree.startsAtRoot = true;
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
    // A tree file that cannot be used keeps the client from starting, as a bad workstation
    // file does; a server's codes say more and are kept.
    return code != 0 ? kErrClientNotStarted : 0;
}

// A tree that no "trees" entry describes is connected as an empty directory.
TNWCode ConnectTree(const std::string& workstation, const TWorkstationConfig& config,
                    const std::unordered_map<std::string, const TConnectionConfig*>& users,
                    const TConnectionConfig& connection) {
    TWorkstationClient& client = Client();
    std::string key = TreeKey(connection.tree);
    if (client.trees.count(key) != 0) {
        return 0;
    }
    auto tree = std::make_unique<TTree>();
    tree->name = TrimmedTreeName(connection.tree);
    auto found = config.trees.find(key);
    TTreeConfig content = found != config.trees.end() ? found->second : TTreeConfig{};
    auto user = users.find(key);
    if (TNWCode code = OpenStore(content, user != users.end() ? user->second->user : std::nullopt,
                                 tree->store)) {
        return code;
    }
    CheckDefaultContext(workstation, content.defaultContext, *tree);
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
    std::string workstation = WorkstationPath();
    if (!ReadWorkstation(workstation, config) || !FilesApart(workstation, config)) {
        return kErrClientNotStarted;
    }
    if (config.startFault) {
        return *config.startFault;
    }
    auto users = UsersOfTrees(config);
    for (const auto& connection : config.connections) {
        if (!TreeKey(connection.tree).empty()) {
            if (TNWCode code = ConnectTree(workstation, config, users, connection)) {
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
    client.undo = config.undo;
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

bool ClientWrapTreeStore(const std::string& tree, const TStoreWrapper& wrap) {
    auto found = Client().trees.find(TreeKey(tree));
    if (found == Client().trees.end()) {
        return false;
    }
    found->second->store = wrap(std::move(found->second->store));
    return true;
}
