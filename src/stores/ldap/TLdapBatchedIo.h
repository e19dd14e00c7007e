#pragma once
// Requests sent on a connection while held go out together in one write rather than one
// each. Any other write sends what is held first, so the server sees the same requests in the
// same order; whoever waits for an answer to a held request releases them first. Answers are
// read as libldap reads them: a read-ahead layer would read on from the blocking socket
// whenever it holds part of an answer, past the waits' bounds if the server stalls there.

#include <ldap.h>

#include <string>

class TLdapBatchedIo {
public:
    TLdapBatchedIo() = default;
    TLdapBatchedIo(const TLdapBatchedIo&) = delete;
    TLdapBatchedIo& operator=(const TLdapBatchedIo&) = delete;

    // Puts the layer on the connection `ld` has open; where libldap refuses, the socket is
    // used as it is and nothing is held.
    void Install(LDAP* ld);

    // While holding, what libldap writes is kept, up to kMostHeld bytes.
    void Hold(bool on) { holding = on; }
    // Writes out what is held: false when the connection failed.
    bool Release();

    // The layer's own calls.
    void Attach(Sockbuf_IO_Desc* on) { layer = on; }
    void Detach();
    void Discard();
    ber_slen_t Write(const void* buffer, ber_len_t length);

private:
    static constexpr size_t kMostHeld = 64 * 1024;

    Sockbuf_IO_Desc* layer = nullptr;
    std::string held;
    bool holding = false;
};
