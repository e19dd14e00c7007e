#pragma once
// Deletes that carry request controls, for undo (pre-read), for checked removals (No-Op) and for
// referral objects (ManageDsaIT).

#include <ldap.h>

#include <string>

#include "LdapFree.h"

// Deletes `dn` with `controls` (null-ended): the server's result code, in `returned` the
// controls its answer carried, and in `referral` the first URL of a referral it answered
// with. A wait past the operation timeout is LDAP_TIMEOUT.
int DeleteWithControls(LDAP* ld, const std::string& dn, LDAPControl** controls, TControls& returned,
                       std::string& referral);

// The critical ManageDsaIT control (RFC 3296): a referral object is an entry like any other.
LDAPControl* ManageDsaItControl();

// The critical pre-read control (RFC 4527) asking for every user attribute, made at the first
// call and kept; nullptr when it cannot be made.
LDAPControl* PreReadControl();
