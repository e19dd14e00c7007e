/*
 * Follows the handle to its context and that context's tree; a missing link gives an empty string.
 */
#include "ClientServerMessage.h"

#include "internal/TWorkstationClient.h"

std::string ClientServerMessage(TContextHandle handle) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    return tree != nullptr ? tree->store->ServerMessage() : std::string();
}
