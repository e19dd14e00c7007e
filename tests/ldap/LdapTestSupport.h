#pragma once
// Workstations whose tree lies on a private slapd, and LDIF for them.

#include <string>

#include "TSlapdServer.h"
#include "TWorkstationFixture.h"

// One primary connection to LAB_TREE on `uri`, bound as `bindDN` with `password` (a file only
// its owner may read) or anonymously when `bindDN` is empty. `ldapExtra` is added to the
// tree's "ldap" entry.
void WriteLdapWorkstation(TWorkstationFixture& workstation, const std::string& uri,
                          const std::string& bindDN, const std::string& password,
                          const std::string& ldapExtra = "");

// o=Lab with the user cn=user (password "usersecret"), then `entries`.
std::string LabLdif(const std::string& entries);

// `count` users cn=u0.. below `dn`.
std::string Users(const std::string& dn, int count);

// The address of the server the test fixture started.
std::string SharedServerUri();
