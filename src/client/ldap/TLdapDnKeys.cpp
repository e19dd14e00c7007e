#include "TLdapDnKeys.h"

#include "AsciiCase.h"
#include "ldif/LdapDn.h"

std::string TLdapDnKeys::Key(const TDottedName& name) {
    size_t depth = name.size();
    size_t shared = 0;
    while (shared < depth && shared < path.size() &&
           path[shared].first == name[depth - 1 - shared]) {
        ++shared;
    }
    path.resize(shared);
    for (size_t i = shared; i < depth; ++i) {
        const TRdn& rdn = name[depth - 1 - i];
        // A DN is its components' DNs joined by commas; one that libldap cannot write leaves
        // the whole DN unwritten, and so every key below it.
        std::string key = LowerAscii(DottedNameToDn(TDottedName{rdn}));
        if (i > 0 && !key.empty()) {
            const std::string& parent = path.back().second;
            key = parent.empty() ? std::string() : key + "," + parent;
        }
        path.emplace_back(rdn, std::move(key));
    }
    return depth == 0 ? std::string() : path.back().second;
}
