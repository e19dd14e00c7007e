// The LDAP store's reads of entries for an undo file, its additions of entries kept so, and
// its removals checked without removing.

#include "LdapControlDelete.h"
#include "LdapEntryClass.h"
#include "LdapEntryLdif.h"
#include "TLdapAddRecord.h"
#include "TLdapStore.h"
#include "ldif/LdapDn.h"

namespace {

// The No-Op control under its registered OID, then under the experimental one that slapd
// answers to; the first one the server honours is used.
const char* const kNoOpControls[] = {"1.3.6.1.4.1.4203.1.10.2", LDAP_CONTROL_NOOP};

// Put before the DN of the entry checked: a name no entry is expected to have, so that even a
// server that ignored the control would find nothing to remove.
constexpr const char* kProbeRdn = "cn=treefell-no-op-probe,";

}  // namespace

int TLdapStore::NoOpDelete(LDAP* ld, const TDottedName& name, const char* oid,
                           std::string& referral) {
    LDAPControl control{const_cast<char*>(oid), berval{0, nullptr}, 1};
    TControls returned;
    return DeleteEntryWith(ld, name, &control, returned, referral);
}

TNWCode TLdapStore::ReadEntryRecord(const TDottedName& name, std::string& entry, uint64_t* mark) {
    entry.clear();
    if (mark != nullptr) {
        *mark = 0;
    }
    TResolved resolved;
    LDAP* ld = nullptr;
    if (TNWCode code = Removable(name, resolved, ld)) {
        return code;
    }
    // With the pre-read control the removal hands back the entry as it was removed, so the
    // listing's record of it serves, and a change since is added to the file after it.
    if (TNWCode code = KnowControls(ld)) {
        return code;
    }
    TLdapChild* child = Listed(resolved.name);
    if (child != nullptr && !child->record.empty() && (Support().preRead || child->ownRecord)) {
        entry = child->record;
        NameRecordClass(connection, entry);
        return 0;
    }
    std::string dn = DottedNameToDn(resolved.name);
    // A referral object's ref is no user attribute to some servers, and it cannot be added back
    // without it.
    char everyUserAttribute[] = "*";
    char referral[] = "ref";
    char* attributes[] = {everyUserAttribute, referral, nullptr};
    char filter[] = "(objectClass=*)";
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    std::array<LDAPControl*, 2> manage = Manage();
    int result = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_BASE, filter, attributes, 0,
                                   manage.data(), nullptr, &timeout, 1, &answer.message);
    if (result != LDAP_SUCCESS) {
        return connection.Failed(result);
    }
    LDAPMessage* found = ldap_first_entry(ld, answer.message);
    if (found == nullptr) {
        return kErrNoSuchEntry;
    }
    if (!SearchEntryLdif(ld, found, dn, entry)) {
        return kErrStoreFailure;
    }
    NameRecordClass(connection, entry);
    return 0;
}

TNWCode TLdapStore::AddEntry(const std::string& entry) {
    KeepSession();
    connection.ClearDiagnostic();
    TLdapAddRecord record;
    if (TNWCode code = record.Parse(entry)) {
        return code;
    }
    std::string problem;
    TDottedName name = DnToDottedName(record.Dn(), problem);
    if (!problem.empty() || name.empty()) {
        return kErrBadName;
    }
    // Only where this tree shows entries: its parent is missing from the tree otherwise.
    if (!InTree(name)) {
        return kErrNoSuchEntry;
    }
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr || (code = KnowControls(ld)) != 0) {
        return code;
    }
    // With ManageDsaIT a referral object is added as the entry it was.
    std::array<LDAPControl*, 2> manage = Manage();
    int result =
        ldap_add_ext_s(ld, DottedNameToDn(name).c_str(), record.Mods(), manage.data(), nullptr);
    if (result != LDAP_SUCCESS) {
        return connection.Failed(result);
    }
    Added(name);
    return 0;
}

// Once per connection: a No-Op removal of an entry that cannot be there is answered
// "no such object" by a server that honours the control, "unavailable critical extension"
// by one that does not know it.
TNWCode TLdapStore::ProbeNoOp(LDAP* ld, const TDottedName& name) {
    std::string problem;
    TDottedName probe = DnToDottedName(kProbeRdn + DottedNameToDn(name), problem);
    if (!problem.empty()) {
        return kErrBadName;
    }
    for (const char* oid : kNoOpControls) {
        std::string referral;
        int result = NoOpDelete(ld, probe, oid, referral);
        if (result == LDAP_UNAVAILABLE_CRITICAL_EXTENSION) {
            continue;
        }
        if (result != LDAP_NO_SUCH_OBJECT && result != LDAP_X_NO_OPERATION &&
            result != LDAP_SUCCESS) {
            return RemovalFailed(name, result, referral);
        }
        Support().noOpKnown = true;
        // A plain success: the server removed what it was asked to leave, and is not asked
        // again.
        Support().noOp = result == LDAP_SUCCESS ? nullptr : oid;
        return 0;
    }
    Support().noOpKnown = true;
    Support().noOp = nullptr;
    return 0;
}

TNWCode TLdapStore::CheckRemove(const TDottedName& name) {
    TResolved resolved;
    LDAP* ld = nullptr;
    if (TNWCode code = Removable(name, resolved, ld)) {
        return code;
    }
    if (!Support().noOpKnown) {
        if (TNWCode code = ProbeNoOp(ld, resolved.name)) {
            return code;
        }
    }
    if (Support().noOp == nullptr) {
        return kErrCheckUnsupported;
    }
    // The server counts more below it than its whole listing showed.
    if (unlisted.count(DnKey(resolved.name)) != 0) {
        return kErrHoldsUnlisted;
    }
    // Critical: a server that cannot leave the entry in place refuses the whole request.
    std::string referral;
    int result = NoOpDelete(ld, resolved.name, Support().noOp, referral);
    switch (result) {
        case LDAP_X_NO_OPERATION:
        case LDAP_NOT_ALLOWED_ON_NONLEAF:  // refused only for what it holds
            return 0;
        case LDAP_UNAVAILABLE_CRITICAL_EXTENSION:
            Support().noOp = nullptr;
            return kErrCheckUnsupported;
        case LDAP_SUCCESS:
            // The server removed the entry although the control said not to: a failure, and
            // the control is not sent again.
            Support().noOp = nullptr;
            Forget(resolved.name);
            return kErrStoreFailure;
        default:
            return RemovalFailed(resolved.name, result, referral);
    }
}
