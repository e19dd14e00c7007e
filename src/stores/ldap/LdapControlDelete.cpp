/*
 * Sends a delete with request controls, waits for its answer and unpacks the result code, response
 * controls and referral; two builders supply ready-made controls that are kept for the whole run
 * and shared between calls.
 */
#include "LdapControlDelete.h"

#include "TLdapConnection.h"

int DeleteWithControls(LDAP* ld, const std::string& dn, LDAPControl** controls, TControls& returned,
                       std::string& referral) {
    referral.clear();
    int id = 0;
    int result = ldap_delete_ext(ld, dn.c_str(), controls, nullptr, &id);
    if (result != LDAP_SUCCESS) {
        return result;
    }
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    int kind = ldap_result(ld, id, LDAP_MSG_ALL, &timeout, &answer.message);
    if (kind == 0) {
        return LDAP_TIMEOUT;
    }
    // A negative kind means that no answer was had; the reason is then read from the handle, with
    // LDAP_OTHER as the fallback.
    if (kind < 0) {
        int code = LDAP_OTHER;
        ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &code);
        return code;
    }
    int error = LDAP_OTHER;
    char** referrals = nullptr;
    // The final 0 keeps the call from freeing the message, which answer still holds.
    result = ldap_parse_result(ld, answer.message, &error, nullptr, nullptr, &referrals,
                               &returned.controls, 0);
    if (referrals != nullptr && referrals[0] != nullptr) {
        referral = referrals[0];
    }
    ber_memvfree(reinterpret_cast<void**>(referrals));
    return result != LDAP_SUCCESS ? result : error;
}

LDAPControl* ManageDsaItControl() {
    static char oid[] = LDAP_CONTROL_MANAGEDSAIT;
    static LDAPControl control{oid, berval{0, nullptr}, 1};
    return &control;
}

namespace {

LDAPControl* NewPreReadControl() {
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    if (ber == nullptr) {
        return nullptr;
    }
    char everyUserAttribute[] = "*";
    char* attributes[] = {everyUserAttribute, nullptr};
    berval value{0, nullptr};
    LDAPControl* control = nullptr;
    // The flattened value points into the element's own buffer, so the control is made with a copy
    // of it (the second 1) and only then is the element freed.
    if (ber_printf(ber, "{v}", attributes) == -1 || ber_flatten2(ber, &value, 0) != 0 ||
        ldap_control_create(LDAP_CONTROL_PRE_READ, 1, &value, 1, &control) != LDAP_SUCCESS) {
        control = nullptr;
    }
    ber_free(ber, 1);
    return control;
}

}  // namespace

LDAPControl* PreReadControl() {
    // Made once; a failure is kept too, so later calls return nullptr without trying again.
    static LDAPControl* const control = NewPreReadControl();
    return control;
}
