#pragma once
// A directory server's result codes as the client's directory codes.

#include <ldap.h>

#include "NTypes.h"

TNWCode LdapResultCode(int result);

// Results after which the connection is of no more use: the next operation connects again.
bool LdapConnectionLost(int result);

// ldap_result for the whole answer of operation `id` (LDAP_RES_ANY: of any), waiting at most
// `waitMilliseconds`. A signal (the user's Ctrl-C) that cut the wait short would leave libldap
// taking the connection for lost, so signals wait the slice out and are handled after it.
int LdapResultWhole(LDAP* ld, int id, int waitMilliseconds, LDAPMessage** message);
