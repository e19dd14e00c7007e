#pragma once
// One connection to a directory server, made only as the tree's "ldap" entry says: LDAPv3,
// no referrals chased, aliases never dereferenced, certificates and host names checked, and
// bounded waits. A connection that the server dropped is made again by the next operation.

#include <ldap.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "NTypes.h"
#include "TLdapBatchedIo.h"
#include "TLdapConfig.h"
#include "TLdapHandshakeBound.h"
#include "TLdapSchema.h"

class TLdapConnection {
public:
    explicit TLdapConnection(TLdapConfig config);
    ~TLdapConnection();
    TLdapConnection(const TLdapConnection&) = delete;
    TLdapConnection& operator=(const TLdapConnection&) = delete;

    // The bound handle, connecting first when there is none; nullptr with the code and a
    // one-line reason (never holding the password) when that fails.
    LDAP* Handle(TNWCode& code, std::string& reason);

    // The code of a failed operation's result; keeps the server's diagnostic message, and
    // drops a lost connection.
    TNWCode Failed(int result);

    // What the server said about the last failure, empty when it said nothing.
    const std::string& Diagnostic() const { return diagnostic; }
    void ClearDiagnostic() { diagnostic.clear(); }
    // A failure the store words itself, in place of the server's message.
    void SetDiagnostic(std::string text) { diagnostic = std::move(text); }

    // Waits for one operation.
    static timeval OperationTimeout();

    const TLdapConfig& Config() const { return config; }

    // While held, requests sent are kept to go out together (TLdapBatchedIo); they must be
    // released before their answers are waited for. False when the connection failed.
    void HoldRequests(bool on) { batched.Hold(on); }
    bool ReleaseRequests() { return batched.Release(); }

    // Whether the server went away since this was last asked: what was known of the connection
    // before is gone.
    bool TakeLoss() { return std::exchange(lost, false); }

    // The server's object classes, read at the first call on each connection made; empty
    // without a connection or when the server shows no schema. Reading it never drops the
    // connection, so that it can be asked amid the answers of another search.
    const TLdapSchema& Schema();

private:
    // Connects and binds; a TLS handshake that waits too long is said as such.
    TNWCode Connect(std::string& reason);
    TNWCode ConnectAndBind(std::string& reason);
    TNWCode Bind(std::string& reason);
    // With the user's Kerberos credentials; a failure is said as Kerberos sees it.
    TNWCode KerberosBind(std::string& reason);
    void Drop();
    std::string ServerMessage(int result);

    TLdapConfig config;
    LDAP* ld = nullptr;
    std::string diagnostic;
    bool lost = false;
    TLdapSchema schema;
    bool schemaRead = false;
    TLdapHandshakeBound handshake;
    TLdapBatchedIo batched;
    // A server that could not be reached or did not answer in time is not tried again before
    // this: each removal of a batch would otherwise wait for its own timeout.
    std::chrono::steady_clock::time_point retryAfter;
};
