#pragma once
// The lookup keys of names (the DN in lower case), each made from its parent's key and its own
// component. The keys of the last name's ancestors are kept for the next: a walk's names
// share all but their last components, so most of a key is not written again.

#include <string>
#include <utility>
#include <vector>

#include "TDottedName.h"

class TLdapDnKeys {
public:
    // LowerAscii(DottedNameToDn(name)).
    std::string Key(const TDottedName& name);

private:
    // From the top: each component of the last name, and the key of the name down to it.
    std::vector<std::pair<TRdn, std::string>> path;
};
