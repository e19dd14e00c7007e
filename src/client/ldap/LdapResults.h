#pragma once
// A directory server's result codes as the client's directory codes.

#include "NTypes.h"

TNWCode LdapResultCode(int result);

// Results after which the connection is of no more use: the next operation connects again.
bool LdapConnectionLost(int result);
