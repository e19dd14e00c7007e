#include "TLdapDnKeys.h"

#include "AsciiCase.h"
#include "ldif/LdapDn.h"

const TLdapDnKeys::TLevel* TLdapDnKeys::Walk(const TDottedName& name) {
    size_t depth = name.size();
    size_t shared = 0;
    while (shared < depth && shared < path.size() && path[shared].rdn == name[depth - 1 - shared]) {
        ++shared;
    }
    // A name above the last one leaves the levels below it kept: a removal's parent is named
    // between the removal's own names.
    if (shared == depth) {
        return depth == 0 ? nullptr : &path[depth - 1];
    }
    path.resize(shared);
    for (size_t i = shared; i < depth; ++i) {
        const TRdn& rdn = name[depth - 1 - i];
        // A DN is its components' DNs joined by commas; one that libldap cannot write leaves
        // the whole DN unwritten, and so every DN below it.
        std::string dn = DottedNameToDn(TDottedName{rdn});
        if (i > 0 && !dn.empty()) {
            const std::string& parent = path.back().dn;
            dn = parent.empty() ? std::string() : dn + "," + parent;
        }
        std::string key = LowerAscii(dn);
        path.push_back(TLevel{rdn, std::move(dn), std::move(key)});
    }
    return depth == 0 ? nullptr : &path.back();
}

std::string TLdapDnKeys::Dn(const TDottedName& name) {
    const TLevel* level = Walk(name);
    return level != nullptr ? level->dn : std::string();
}

std::string TLdapDnKeys::Key(const TDottedName& name) {
    const TLevel* level = Walk(name);
    return level != nullptr ? level->key : std::string();
}
