#pragma once
// The structural class of an entry of a search answer: the one the server names, else the
// one its schema gives, else the entry's last objectClass value.

#include <ldap.h>

#include <string>

#include "TLdapSchema.h"

class TLdapConnection;

std::string LdapEntryClass(TLdapConnection& connection, LDAP* ld, LDAPMessage* entry);

// An undo record of several objectClass values and no structuralObjectClass gets the latter
// from the schema, so that its reader names the class the listing showed (a restore leaves
// it out, as it does every attribute the server manages). The record is one the store wrote
// (LdapEntryLdif.h), a line a value.
void NameRecordClass(TLdapConnection& connection, std::string& record);

// The object classes of the server's schema: those of the subschema entry that the root DSE
// names. What cannot be read leaves `schema` as it was.
void ReadLdapSchema(LDAP* ld, TLdapSchema& schema);
