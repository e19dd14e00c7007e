// The workstation's connections, in the order of the workstation file.

#include "clxwin32.h"
#include "internal/TWorkstationClient.h"

namespace {

// Connection references are positions in the list, from 1.
const TConnection* ConnectionOf(TConnRef ref) {
    // With two connections, references 1 and 2 give an entry, while 0 and 3 give nullptr.
    const auto& connections = Client().connections;
    return ref >= 1 && ref <= connections.size() ? &connections[ref - 1] : nullptr;
}

}  // namespace

TNWCode ClientPrimaryConnection(TConnRef* ref) {
    TWorkstationClient& client = Client();
    if (!client.started) {
        return kErrNotStarted;
    }
    // The first connection marked primary wins. Unlike FirstTree, this does not fall back to the
    // first connection of the list when none is marked.
    for (size_t i = 0; i < client.connections.size(); ++i) {
        if (client.connections[i].primary) {
            *ref = static_cast<TConnRef>(i + 1);
            return 0;
        }
    }
    return kErrNoPrimaryConnection;
}

TNWCode ClientScanConnections(uint32_t* position, TConnRef* ref) {
    TWorkstationClient& client = Client();
    if (!client.started) {
        return kErrNotStarted;
    }
    // The position is the number of connections already handed out, so a scan starts from 0.
    // Stepping it first makes it the reference as well: 0 becomes 1, which names the first
    // connection.
    if (*position >= client.connections.size()) {
        return kErrNoMoreConnections;
    }
    *ref = ++*position;
    return 0;
}

TNWCode ClientConnectionText(TConnRef ref, uint32_t kind, uint32_t size, char* buffer) {
    if (!Client().started) {
        return kErrNotStarted;
    }
    const TConnection* connection = ConnectionOf(ref);
    if (connection == nullptr) {
        return kErrBadConnRef;
    }
    if (kind != kConnTextTreeName) {
        return kErrBadConnTextKind;
    }
    // CopyText would answer with its code for names, so a buffer that is too small gets the
    // connection call's own code instead.
    return CopyText(connection->treeText, buffer, size) == 0 ? 0 : kErrConnTextTooLong;
}

TNWCode ClientOpenConnection(TConnRef ref, uint32_t openState, uint32_t, TConnHandle* handle) {
    if (!Client().started) {
        return kErrNotStarted;
    }
    if (ConnectionOf(ref) == nullptr) {
        return kErrBadConnRef;
    }
    // The handle given back is the reference itself, so opening reserves nothing in the client.
    if (openState != 1) {
        return kErrConnOpenRefused;
    }
    *handle = ref;
    return 0;
}
