#pragma once
// The LDIF record of one entry (as an undo file keeps it) as the request that adds it. The
// record is read by the project's LDIF reader, so a value given by URL is never fetched.

#include <ldap.h>

#include <string>
#include <vector>

#include "NTypes.h"
#include "ldif/TLdifReader.h"

class TLdapAddRecord {
public:
    // 0, or kErrBadName for a record that does not begin with its DN (in UTF-8),
    // kErrStoreFailure for one that is not a single entry to add: a change of another kind, a
    // control, a type that is no attribute description, a value by URL, a line that cannot be
    // read, a second record.
    TNWCode Parse(const std::string& record);

    // The entry's DN as the record gives it.
    const std::string& Dn() const { return dn; }
    // The attributes, values of one description (case aside) together, for ldap_add_ext_s.
    LDAPMod** Mods() { return mods.data(); }

private:
    std::vector<TLdifLine> lines;
    std::string dn;
    std::vector<berval> values;
    std::vector<std::vector<berval*>> valueLists;
    std::vector<LDAPMod> attributes;
    std::vector<LDAPMod*> mods;
};
