// The LDAP store's removals in flight: each sent without waiting for its answer, several
// outstanding on the one connection, each answered exactly once, a server that went away or
// fell silent included.

#include "LdapControlDelete.h"
#include "LdapEntryClass.h"
#include "LdapEntryLdif.h"
#include "LdapResults.h"
#include "TLdapStore.h"

uint32_t TLdapStore::RemovalWindow() const {
    return connection.Config().window;
}

// Enough to sync about once per 512 entries rather than once per half window, where a sync
// costs the server nothing: it has the window's removals to work on meanwhile.
uint32_t TLdapStore::KeptAhead() const {
    return cutShortSeen ? 0 : 512;
}

TNWCode TLdapStore::SendRemoval(const TRemovalRequest& request) {
    if (request.name == nullptr) {
        return kErrNoSuchEntry;
    }
    TResolved resolved;
    LDAP* ld = nullptr;
    if (TNWCode code = Removable(*request.name, resolved, ld)) {
        return code;
    }
    if (TNWCode code = KnowControls(ld)) {
        return code;
    }
    bool preRead = request.keepEntry && Support().preRead && !OwnRecord(resolved.name);
    return SendDelete(
        ld, TLdapSession::TInFlight{
                request.ticket, std::move(resolved.name), {}, request.keepEntry, preRead});
}

TNWCode TLdapStore::SendDelete(LDAP* ld, TLdapSession::TInFlight removal) {
    LDAPControl* preRead = nullptr;
    if (removal.preRead && (preRead = PreReadControl()) == nullptr) {
        return kErrStoreFailure;
    }
    std::array<LDAPControl*, 3> controls = RemovalControls(preRead);
    int id = 0;
    removal.dn = Dn(removal.name);
    // Removals sent one after another go out together, once an answer is waited for.
    connection.HoldRequests(true);
    int result = ldap_delete_ext(ld, removal.dn.c_str(), controls.data(), nullptr, &id);
    connection.HoldRequests(false);
    if (result != LDAP_SUCCESS) {
        return connection.Failed(result);
    }
    if (session->inFlight.empty()) {
        session->lastAnswer = std::chrono::steady_clock::now();
    }
    session->inFlight.emplace(id, std::move(removal));
    return 0;
}

void TLdapStore::AnswerAllInFlight(TNWCode code) {
    for (auto& [id, removal] : session->inFlight) {
        answered.push_back(TRemovalAnswer{removal.ticket, code, {}, {}});
    }
    session->inFlight.clear();
}

// A connection made again since they were sent holds none of the removals in flight: whether
// the server made them is not known, and each is answered as the loss. Nothing else known of
// the connection that went is kept either.
void TLdapStore::KeepSession() {
    if (!connection.TakeLoss()) {
        return;
    }
    AnswerAllInFlight(LdapResultCode(LDAP_SERVER_DOWN));
    session = std::make_unique<TLdapSession>();
}

int TLdapStore::TakeAnswer(TRemovalAnswer& answer, int waitMilliseconds) {
    KeepSession();
    if (answered.empty() && !session->inFlight.empty()) {
        AwaitAnswer(waitMilliseconds);
    }
    if (answered.empty()) {
        return session->inFlight.empty() ? -1 : 0;
    }
    answer = std::move(answered.front());
    answered.pop_front();
    return 1;
}

void TLdapStore::AwaitAnswer(int waitMilliseconds) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        AnswerAllInFlight(code);
        return;
    }
    if (!connection.ReleaseRequests()) {
        AnswerAllInFlight(connection.Failed(LDAP_SERVER_DOWN));
        return;
    }
    TMessage message;
    int kind = LdapResultWhole(ld, LDAP_RES_ANY, waitMilliseconds, &message.message);
    auto now = std::chrono::steady_clock::now();
    if (kind == 0) {
        // A server that answers none of them within an operation's bound has stalled.
        if (now - session->lastAnswer >
            std::chrono::seconds(TLdapConnection::OperationTimeout().tv_sec)) {
            AnswerAllInFlight(connection.Failed(LDAP_TIMEOUT));
        }
        return;
    }
    if (kind < 0) {
        int result = LDAP_SERVER_DOWN;
        ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &result);
        AnswerAllInFlight(
            connection.Failed(LdapConnectionLost(result) ? result : LDAP_SERVER_DOWN));
        return;
    }
    auto found = session->inFlight.find(ldap_msgid(message.message));
    if (found == session->inFlight.end()) {
        // A listing asked for ahead of the walk, or an answer to an operation given up on.
        session->ahead.Arrived(ld, message.message);
        return;
    }
    session->lastAnswer = now;
    TLdapSession::TInFlight removal = std::move(found->second);
    session->inFlight.erase(found);
    int error = LDAP_OTHER;
    TControls returned;
    char** referrals = nullptr;
    int parsed = ldap_parse_result(ld, message.message, &error, nullptr, nullptr, &referrals,
                                   &returned.controls, 0);
    error = parsed != LDAP_SUCCESS ? parsed : error;
    std::string referral = referrals != nullptr && referrals[0] != nullptr ? referrals[0] : "";
    ber_memvfree(reinterpret_cast<void**>(referrals));
    if (removal.preRead && error == LDAP_UNAVAILABLE_CRITICAL_EXTENSION) {
        // Without the control what was read before the removal is all there is.
        Support().preRead = false;
        removal.preRead = false;
        uint64_t ticket = removal.ticket;
        if (TNWCode code = SendDelete(ld, std::move(removal))) {
            answered.push_back(TRemovalAnswer{ticket, code, {}, {}});
        }
        return;
    }
    TRemovalAnswer answer{removal.ticket, 0, {}, {}};
    if (error != LDAP_SUCCESS) {
        // Parsing the answer made its diagnostic the connection's own.
        answer.code = RemovalFailed(removal.name, error, referral);
        answer.message = connection.Diagnostic();
        answered.push_back(std::move(answer));
        return;
    }
    Forget(removal.name);
    // An answer that cannot be read leaves the entry as read before the removal.
    LDAPControl* preRead =
        removal.preRead ? ldap_control_find(LDAP_CONTROL_PRE_READ, returned.controls, nullptr)
                        : nullptr;
    if (preRead != nullptr && !PreReadEntryLdif(preRead->ldctl_value, removal.dn, answer.entry)) {
        answer.entry.clear();
    }
    NameRecordClass(connection, answer.entry);
    answered.push_back(std::move(answer));
}
