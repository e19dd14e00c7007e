/*
 * Gathers what libldap writes on a connection into one buffer and hands it to the layer below
 * together. Install puts the layer on the connection's socket stack, whose callbacks find their
 * TLdapBatchedIo through sbiod_pvt; reads and control calls pass straight through. A write either
 * joins the buffer or first pushes it out, and closing or removing the layer throws away what is
 * left.
 */
#include "TLdapBatchedIo.h"

#include <poll.h>

#include <cerrno>

#include "TLdapConnection.h"

namespace {

// Above TLS and a SASL security layer, so that what is held becomes fewer records too.
constexpr int kHoldLevel = LBER_SBIOD_LEVEL_APPLICATION;

TLdapBatchedIo& Batched(Sockbuf_IO_Desc* layer) {
    return *static_cast<TLdapBatchedIo*>(layer->sbiod_pvt);
}

int Setup(Sockbuf_IO_Desc* layer, void* batched) {
    layer->sbiod_pvt = batched;
    Batched(layer).Attach(layer);
    return 0;
}

int Remove(Sockbuf_IO_Desc* layer) {
    Batched(layer).Detach();
    return 0;
}

int Control(Sockbuf_IO_Desc* layer, int option, void* argument) {
    return LBER_SBIOD_CTRL_NEXT(layer, option, argument);
}

ber_slen_t Read(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    return LBER_SBIOD_READ_NEXT(layer, buffer, length);
}

ber_slen_t Write(Sockbuf_IO_Desc* layer, void* buffer, ber_len_t length) {
    return Batched(layer).Write(buffer, length);
}

// A connection that libldap closed keeps nothing to send.
int Close(Sockbuf_IO_Desc* layer) {
    Batched(layer).Discard();
    return 0;
}

Sockbuf_IO kHoldLayer = {Setup, Remove, Control, Read, Write, Close};

// Whether a write that would block may be tried again, within an operation's bound.
bool Writable(Sockbuf_IO_Desc* layer) {
    if (errno == EINTR) {
        return true;
    }
    ber_socket_t socket = -1;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
        ber_sockbuf_ctrl(layer->sbiod_sb, LBER_SB_OPT_GET_FD, &socket) != 1) {
        return false;
    }
    pollfd watched{socket, POLLOUT, 0};
    int ready =
        poll(&watched, 1, static_cast<int>(TLdapConnection::OperationTimeout().tv_sec * 1000));
    if (ready == 0) {
        errno = ETIMEDOUT;
    }
    // An error or hang-up on the socket also makes poll return above 0; the repeated write then
    // reports it.
    return ready > 0 || (ready < 0 && errno == EINTR);
}

}  // namespace

void TLdapBatchedIo::Install(LDAP* ld) {
    Sockbuf* socket = nullptr;
    if (ldap_get_option(ld, LDAP_OPT_SOCKBUF, &socket) != LDAP_OPT_SUCCESS || socket == nullptr) {
        return;
    }
    ber_sockbuf_add_io(socket, &kHoldLayer, kHoldLevel, this);
}

// The layer goes away with its connection while this object stays for the next one, so the pointer
// must not outlast it.
void TLdapBatchedIo::Detach() {
    layer = nullptr;
    Discard();
}

void TLdapBatchedIo::Discard() {
    holding = false;
    // Swapping gives the buffer's memory back, which clear() would keep.
    std::string().swap(held);
}

bool TLdapBatchedIo::Release() {
    size_t sent = 0;
    while (sent < held.size()) {
        ber_slen_t done = LBER_SBIOD_WRITE_NEXT(layer, held.data() + sent, held.size() - sent);
        if (done > 0) {
            sent += static_cast<size_t>(done);
        } else if (done == 0 || !Writable(layer)) {
            // Some bytes may already be out, so the buffer cannot be sent again from its start.
            held.clear();
            return false;
        }
    }
    held.clear();
    return true;
}

ber_slen_t TLdapBatchedIo::Write(const void* buffer, ber_len_t length) {
    // With 65000 bytes held, 600 more would make 65600, over the 65536 allowed: the 65000 go out
    // first, then the 600 directly. A single write above the limit is never held.
    if (holding && held.size() + length <= kMostHeld) {
        held.append(static_cast<const char*>(buffer), length);
        return static_cast<ber_slen_t>(length);
    }
    if (!Release()) {
        return -1;
    }
    return LBER_SBIOD_WRITE_NEXT(layer, const_cast<void*>(buffer), length);
}
