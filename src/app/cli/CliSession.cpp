/*
 * Starts the client and moves one context first to a connected tree and then to a container. Start
 * has to succeed before the two Select calls, since they work on the context it creates. Each step
 * puts its own reason on standard error and returns false, so a caller can simply stop at the
 * first failure.
 */
#include "CliSession.h"

#include "CliTerminal.h"
#include "ClientServerMessage.h"
#include "D_NW.h"
#include "D_Util.h"
#include "NETWIN32.h"

TCliSession::~TCliSession() {
    if (context != 0) {
        ClientFreeContext(context);
    }
}

bool TCliSession::Start() {
    // InitNetWare has put its message, with the client's reason, on standard error (the
    // console desktop).
    if ((InitNetWare() & 0xFFFF) != 0) {
        return false;
    }
    TNWCode code = ClientCreateContext(&context);
    if (code != 0) {
        // The destructor takes 0 to mean that there is nothing to free, so a failed creation must
        // leave 0 here.
        context = 0;
        ReportReason("ClientCreateContext returned error " + NWErrorText(code));
        return false;
    }
    return true;
}

bool TCliSession::SelectTree(const std::optional<std::string>& tree) {
    TStringList trees;
    NWEnumTrees(trees);
    std::string wanted;
    if (tree) {
        wanted = *tree;
    } else {
        NWGetPrimaryTree(wanted);
    }
    int index = trees.IndexOf(wanted);
    if (index < 0) {
        ReportReason(tree ? "tree \"" + wanted + "\" is not connected (see treefell-cli trees)"
                          : "no primary tree is connected; name one with --tree");
        return false;
    }
    // The name handed on is the one from the list of connected trees, not the spelling the caller
    // typed.
    TNWCode code = DSChangeCurrentTree(context, trees.Get(index));
    if (code != 0) {
        ReportReason(ErrorCodeText(code, "DSChangeCurrentTree"));
        return false;
    }
    DSModifyContextFlags(context, "+", kFlagTypeless);
    return true;
}

bool TCliSession::SelectContainer(const std::string& container) {
    TNWCode code = DSChangeContext(context, container);
    if (code != 0) {
        ReportReason("cannot open container \"" + container + "\": " + NWErrorText(code));
        return false;
    }
    return true;
}

void ReportServerMessage(TContextHandle context, const std::string& what) {
    std::string message = ClientServerMessage(context);
    // Without a message from the server nothing is printed, and the caller's own log line stands
    // alone.
    if (!message.empty()) {
        ReportReason("the server said about " + what + ": " + message);
    }
}
