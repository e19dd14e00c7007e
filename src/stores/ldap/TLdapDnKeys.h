#pragma once
// The DNs of names and their lookup keys (the DN in lower case), each made from its parent's
// and its own component's. Those of the last name's ancestors are kept for the next: a walk's
// names share all but their last components, so most of a DN is not written again.

#include <string>
#include <vector>

#include "TDottedName.h"

class TLdapDnKeys {
public:
    // DottedNameToDn(name).
    std::string Dn(const TDottedName& name);
    // LowerAscii(DottedNameToDn(name)).
    std::string Key(const TDottedName& name);

private:
    struct TLevel {
        TRdn rdn;
        std::string dn;  // of the name down to `rdn`
        std::string key;
    };
    // The level of `name`'s own component, made after those it shares with the kept path;
    // nullptr for the empty name.
    const TLevel* Walk(const TDottedName& name);

    // From the top, the components of a name asked lately: the last one, or one below it.
    std::vector<TLevel> path;
};
