/*
 * Bounds the time a TLS handshake may spend waiting on its socket. Install registers a callback
 * with libldap, which adds a layer beneath TLS to each connection opened. While armed, a read or
 * write that would block polls there and is tried again, until one deadline shared by all of them
 * passes. Unarmed, the layer hands results up unchanged.
 */
#include "TLdapHandshakeBound.h"

#include <poll.h>

#include <cerrno>

namespace {

// Between TLS and the socket's own layer.
constexpr int kLevel = LBER_SBIOD_LEVEL_PROVIDER + 1;

TLdapHandshakeBound& Bound(Sockbuf_IO_Desc* layer) {
    return *static_cast<TLdapHandshakeBound*>(layer->sbiod_pvt);
}

int Socket(Sockbuf_IO_Desc* layer) {
    ber_socket_t socket = -1;
    ber_sockbuf_ctrl(layer->sbiod_sb, LBER_SB_OPT_GET_FD, &socket);
    return socket;
}

int Setup(Sockbuf_IO_Desc* layer, void* bound) {
    layer->sbiod_pvt = bound;
    return 0;
}

int Control(Sockbuf_IO_Desc* layer, int option, void* argument) {
    return LBER_SBIOD_CTRL_NEXT(layer, option, argument);
}

ber_slen_t Read(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    for (;;) {
        ber_slen_t done = LBER_SBIOD_READ_NEXT(layer, buffer, length);
        if (done >= 0 || !Bound(layer).Waited(Socket(layer), POLLIN)) {
            return done;
        }
    }
}

ber_slen_t Write(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    for (;;) {
        ber_slen_t done = LBER_SBIOD_WRITE_NEXT(layer, buffer, length);
        if (done >= 0 || !Bound(layer).Waited(Socket(layer), POLLOUT)) {
            return done;
        }
    }
}

// The layer owns nothing, so it has no removal or close step; liblber skips null entries.
Sockbuf_IO kLayer = {Setup, nullptr, Control, Read, Write, nullptr};

int Added(LDAP*, Sockbuf* connection, LDAPURLDesc*, sockaddr*, ldap_conncb* callbacks) {
    // A nonzero return makes libldap give the connection up, so no handshake runs without the
    // layer.
    return ber_sockbuf_add_io(connection, &kLayer, kLevel, callbacks->lc_arg) == 0 ? 0 : -1;
}

void Removed(LDAP*, Sockbuf*, ldap_conncb*) {}

}  // namespace

TLdapHandshakeBound::TLdapHandshakeBound(std::chrono::milliseconds limit)
    : callbacks{Added, Removed, this}, limit(limit) {}

bool TLdapHandshakeBound::Install(LDAP* ld) {
    // libldap keeps the pointer, so this object must outlive the handle.
    return ldap_set_option(ld, LDAP_OPT_CONNECT_CB, &callbacks) == LDAP_OPT_SUCCESS;
}

void TLdapHandshakeBound::Arm() {
    armed = true;
    timedOut = false;
    // The time runs from the first wait, not from here.
    deadline.reset();
}

bool TLdapHandshakeBound::Waited(int socket, short events) {
    if (!armed || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return false;
    }
    auto now = std::chrono::steady_clock::now();
    if (!deadline) {
        deadline = now + limit;
    }
    // With a 5 s limit and 2 s gone, 3000 ms are left. Rounding up keeps a last fraction of a
    // millisecond from counting as a timeout.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
    pollfd watched{socket, events, 0};
    int ready = left > 0 ? poll(&watched, 1, static_cast<int>(left)) : 0;
    if (ready == 0) {
        timedOut = true;
        errno = ETIMEDOUT;
        return false;
    }
    // A wait cut short by a signal counts as a retry: the next one gets only the time still left.
    return ready > 0 || errno == EINTR;
}
