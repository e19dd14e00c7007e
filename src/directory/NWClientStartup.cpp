// Starting the client, opening the one connection and finding the connected trees.

#include <cstring>
#include <unordered_set>

#include "ClientReport.h"
#include "D_NW.h"
#include "D_Util.h"
#include "calwin32.h"
#include "clxwin32.h"

// Starts the client once, opens a connection and keeps its handle in NWConnHandle, which also
// marks the client as started for later calls. The reason for a failed start is kept beside it for
// the error box and NWStartFailureReason. The rest reads tree names from connection references,
// for the primary connection or for every one scanned.
TConnHandle NWConnHandle = kNoConnection;

namespace {

constexpr size_t kTreeNameLength = 32;

std::string startFailureReason;

TNWCode StartClientHoldingReports() {
    TReportHold reports;
    TNWCode code = ClientStart(0, 0);
    // Each start replaces the reason, so a success clears what an earlier failure left.
    startFailureReason = code != 0 ? reports.TakeLast() : std::string();
    return code;
}

}  // namespace

const std::string& NWStartFailureReason() {
    return startFailureReason;
}

TNWCode NWInitClient() {
    if (NWConnHandle != kNoConnection) {
        return 0;
    }
    TNWCode code = StartClientHoldingReports();
    if (code != 0) {
        return code;
    }
    TConnRef ref = 0;
    // Without a primary connection, the first one the scan yields is used.
    if (ClientPrimaryConnection(&ref) != 0) {
        uint32_t position = 0;
        code = ClientScanConnections(&position, &ref);
        if (code != 0) {
            return code;
        }
    }
    // Only an opened connection may leave the "not started" value behind.
    TConnHandle handle = kNoConnection;
    code = ClientOpenConnection(ref, 1, 0, &handle);
    if (code == 0) {
        NWConnHandle = handle;
    }
    return code;
}

TNWCode InitNetWare() {
    TNWCode code = NWInitClient();
    // Only the low 16 bits decide whether the box is shown; the caller gets the full code either
    // way.
    if ((code & 0xFFFF) != 0) {
        NWReportError(code,
                      code == kErrClientNotStarted
                          ? "Could not initialize NetWare Client. InitNetWare"
                          : "Could not find server/tree connection. InitNetWare",
                      startFailureReason);
    }
    return code;
}

TNWCode NWConnRefInfoString(TConnRef ref, uint32_t kind, std::string& text) {
    char buffer[kConnTextSize] = {};
    TNWCode code = ClientConnectionText(ref, kind, kConnTextSize, buffer);
    text = code == 0 ? std::string(buffer, strnlen(buffer, kConnTextSize)) : std::string();
    return code;
}

TNWCode NWTreeNameOfConnRef(TConnRef ref, std::string& name) {
    TNWCode code = NWConnRefInfoString(ref, kConnTextTreeName, name);
    name = NWTrimTreeName(name);
    return code;
}

std::string NWTrimTreeName(const std::string& name) {
    // Cutting comes first, so that padding ending at character 32 is at the end when it is
    // trimmed: "ACME____" becomes "ACME".
    return TrimRightChars(name.substr(0, kTreeNameLength), "_");
}

void NWGetPrimaryTree(std::string& name) {
    name.clear();
    TConnRef ref = 0;
    // With no primary connection the name stays empty, as cleared above.
    if (ClientPrimaryConnection(&ref) == 0) {
        NWTreeNameOfConnRef(ref, name);
    }
}

// The names already listed are kept aside (in upper case, as IndexOf compares them), so each
// connection costs the same however many came before it.
void NWEnumTrees(TStrings& list) {
    std::unordered_set<std::string> listed;
    for (int i = 0; i < list.Count(); ++i) {
        listed.insert(UpperAscii(list.Get(i)));
    }
    uint32_t position = 0;
    TConnRef ref = 0;
    while (ClientScanConnections(&position, &ref) == 0) {
        ProcessPendingMessages();
        std::string name;
        NWTreeNameOfConnRef(ref, name);
        // insert reports false for a tree already listed, so "acme" after "ACME" is skipped and
        // the entry keeps the reference of the first connection found.
        if (!name.empty() && listed.insert(UpperAscii(name)).second) {
            list.AddObject(name, static_cast<intptr_t>(ref));
        }
    }
}
