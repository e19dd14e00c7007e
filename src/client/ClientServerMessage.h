#pragma once
// What a directory server said about the last failed operation on a context's tree.

#include <string>

#include "NTypes.h"

// Empty when the server said nothing, the tree is not on a server, or the handle is no
// live context.
std::string ClientServerMessage(TContextHandle context);
