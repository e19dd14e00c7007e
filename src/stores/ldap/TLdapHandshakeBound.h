#pragma once
// libldap makes the socket non-blocking for a TLS handshake and, while the server says
// nothing, tries again at once without waiting: a server that accepts and never answers
// would keep it spinning for ever. This layer, put under TLS on each connection a handle
// opens, waits for the socket instead, and fails the read or write once the handshake has
// waited its limit in all.

#include <ldap.h>

#include <chrono>
#include <optional>

class TLdapHandshakeBound {
public:
    explicit TLdapHandshakeBound(std::chrono::milliseconds limit);
    TLdapHandshakeBound(const TLdapHandshakeBound&) = delete;
    TLdapHandshakeBound& operator=(const TLdapHandshakeBound&) = delete;

    // Puts the layer on every connection `ld` opens from now on; false when libldap refuses.
    bool Install(LDAP* ld);

    // Only while armed does a read or write that would block wait; the limit runs from the
    // first such wait.
    void Arm();
    void Disarm() { armed = false; }
    bool TimedOut() const { return timedOut; }

    // Whether the caller may try the read or write again: false with errno as it was, or
    // ETIMEDOUT once the limit is reached.
    bool Waited(int socket, short events);

private:
    ldap_conncb callbacks;
    std::chrono::milliseconds limit;
    bool armed = false;
    bool timedOut = false;
    std::optional<std::chrono::steady_clock::time_point> deadline;
};
