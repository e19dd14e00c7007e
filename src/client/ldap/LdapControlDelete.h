#pragma once
// Deletes that carry a request control, for undo (pre-read) and for checked removals (No-Op).

#include <ldap.h>

#include <string>

#include "LdapFree.h"

// Deletes `dn` with `control`: the server's result code, and in `returned` the controls its
// answer carried. A wait past the operation timeout is LDAP_TIMEOUT.
int DeleteWithControl(LDAP* ld, const std::string& dn, LDAPControl* control, TControls& returned);

// The critical pre-read control (RFC 4527) asking for every user attribute; nullptr when it
// cannot be made. Freed with ldap_control_free.
LDAPControl* NewPreReadControl();
