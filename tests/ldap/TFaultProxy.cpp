#include "TFaultProxy.h"

#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr unsigned char kDelResponse = 0x6b;  // [APPLICATION 11]

int ConnectTo(const std::string& host, int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (socket >= 0 && (inet_pton(AF_INET, host.c_str(), &at.sin_addr) != 1 ||
                        connect(socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)) {
        close(socket);
        return -1;
    }
    return socket;
}

// The length of the first whole BER element of `bytes`, or 0 while it is incomplete.
size_t WholeElement(const std::string& bytes) {
    if (bytes.size() < 2) {
        return 0;
    }
    size_t header = 2;
    size_t length = static_cast<unsigned char>(bytes[1]);
    if (length & 0x80) {
        size_t octets = length & 0x7f;
        if (bytes.size() < 2 + octets) {
            return 0;
        }
        length = 0;
        for (size_t i = 0; i < octets; ++i) {
            length = length << 8 | static_cast<unsigned char>(bytes[2 + i]);
        }
        header += octets;
    }
    return bytes.size() < header + length ? 0 : header + length;
}

// The tag of an LDAPMessage's protocolOp: after the SEQUENCE header and the messageID.
unsigned char OperationTag(const std::string& message) {
    size_t at = 1;
    unsigned char first = static_cast<unsigned char>(message[at]);
    at += 1 + ((first & 0x80) ? (first & 0x7f) : 0);
    if (at + 2 > message.size() || message[at] != 0x02) {
        return 0;
    }
    at += 2 + static_cast<unsigned char>(message[at + 1]);
    return at < message.size() ? static_cast<unsigned char>(message[at]) : 0;
}

// The proxy never blocks on one side while the other has something to say: a client and a
// server that both send much at once would each wait for the other to read. What a side
// would not take yet waits in `pending`; false when the side is gone.
bool SendSome(int socket, std::string& pending) {
    ssize_t wrote = send(socket, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (wrote < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    pending.erase(0, static_cast<size_t>(wrote));
    return true;
}

// What is still owed to a side before the link closes.
void SendAll(int socket, std::string& pending) {
    while (!pending.empty()) {
        pollfd watched{socket, POLLOUT, 0};
        if (poll(&watched, 1, 1000) <= 0 || !SendSome(socket, pending)) {
            return;
        }
    }
}

// How much may wait for one side before the other is no longer read.
constexpr size_t kMostPending = 1 << 20;

}  // namespace

struct TFaultProxy::TLink {
    int client = -1;
    int server = -1;
    std::string fromServer;  // not yet a whole message
    bool stalled = false;
    bool holding = false;
    std::string held;  // whole messages from the server, while holding
    bool serverEnded = false;
    std::string toClient;  // forwarded, not yet taken by that side
    std::string toServer;
};

TFaultProxy::TFaultProxy(const std::string& server) {
    size_t colon = server.rfind(':');
    if (colon == std::string::npos) {
        return;  // no server to reach: no address either
    }
    serverHost = server.substr(0, colon);
    serverPort = std::stoi(server.substr(colon + 1));
    int port = 0;
    listener = ListenOnLoopback(port);
    if (listener < 0) {
        return;
    }
    uri = "ldap://127.0.0.1:" + std::to_string(port);
    acceptor = std::thread(&TFaultProxy::Serve, this);
}

TFaultProxy::~TFaultProxy() {
    stopping = true;
    if (acceptor.joinable()) {
        acceptor.join();
    }
    for (std::thread& link : links) {
        link.join();
    }
    if (listener >= 0) {
        close(listener);
    }
}

void TFaultProxy::Arm(int nth, TLoss how) {
    std::lock_guard lock(armed);
    removalsLeft = nth;
    loss = how;
    lost = false;
    hold = false;
}

bool TFaultProxy::Disarm() {
    std::lock_guard lock(armed);
    removalsLeft = 0;
    return lost;
}

void TFaultProxy::Hold(int nth) {
    std::lock_guard lock(armed);
    removalsLeft = nth;
    hold = true;
    held = false;
    dropHeld = false;
}

bool TFaultProxy::AwaitHeld(std::chrono::seconds limit) {
    std::unique_lock lock(armed);
    return heldChanged.wait_for(lock, limit, [this] { return held; });
}

void TFaultProxy::Release() {
    std::lock_guard lock(armed);
    removalsLeft = 0;
    hold = false;
    held = false;
}

void TFaultProxy::Drop() {
    std::lock_guard lock(armed);
    removalsLeft = 0;
    hold = false;
    held = false;
    dropHeld = true;
}

bool TFaultProxy::Holding(bool& drop) {
    std::lock_guard lock(armed);
    drop = dropHeld;
    return held;
}

void TFaultProxy::Serve() {
    while (!stopping) {
        pollfd watched{listener, POLLIN, 0};
        if (poll(&watched, 1, 50) <= 0) {
            continue;
        }
        int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        int server = ConnectTo(serverHost, serverPort);
        if (server < 0) {
            close(client);
            continue;
        }
        links.emplace_back([this, client, server] {
            TLink link;
            link.client = client;
            link.server = server;
            Forward(link);
            close(link.client);
            close(link.server);
        });
    }
}

void TFaultProxy::Forward(TLink& link) {
    char bytes[65536];
    while (!stopping) {
        bool drop = false;
        if (link.holding && !Holding(drop)) {
            link.holding = false;
            if (drop) {
                return;
            }
            link.toClient += link.held;
            link.held.clear();
            if (link.serverEnded) {
                SendAll(link.client, link.toClient);
                return;
            }
        }
        // A side is read only while what it would send has room to wait, and a server that
        // ended while the link was held is not watched again.
        short fromClient = link.toServer.size() < kMostPending ? POLLIN : 0;
        short fromServer = link.toClient.size() < kMostPending ? POLLIN : 0;
        pollfd watched[2] = {
            {link.client, static_cast<short>(fromClient | (link.toClient.empty() ? 0 : POLLOUT)),
             0},
            {link.serverEnded ? -1 : link.server,
             static_cast<short>(fromServer | (link.toServer.empty() ? 0 : POLLOUT)), 0}};
        if (poll(watched, 2, 50) <= 0) {
            continue;
        }
        if ((watched[0].revents & POLLOUT) != 0 && !SendSome(link.client, link.toClient)) {
            return;
        }
        if ((watched[1].revents & POLLOUT) != 0 && !SendSome(link.server, link.toServer)) {
            if (!link.holding) {
                return;
            }
            link.serverEnded = true;
            link.toServer.clear();
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ssize_t got = read(link.client, bytes, sizeof bytes);
            if (got <= 0) {
                return;
            }
            if (!link.stalled && !link.serverEnded) {
                link.toServer.append(bytes, static_cast<size_t>(got));
            }
        }
        if (!link.serverEnded && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ssize_t got = read(link.server, bytes, sizeof bytes);
            if (got <= 0) {
                if (link.holding) {
                    link.serverEnded = true;
                    continue;
                }
                SendAll(link.client, link.toClient);
                return;
            }
            link.fromServer.append(bytes, static_cast<size_t>(got));
            while (size_t whole = WholeElement(link.fromServer)) {
                std::string message = link.fromServer.substr(0, whole);
                link.fromServer.erase(0, whole);
                TFate fate = link.holding ? TFate::Hold : Fate(message, link);
                if (fate == TFate::Lose) {
                    if (!link.stalled) {
                        // What came before the lost answer still reaches the client.
                        SendAll(link.client, link.toClient);
                        return;  // closes both ends
                    }
                    link.fromServer.clear();
                    break;
                }
                if (fate == TFate::Hold) {
                    link.holding = true;
                    link.held += message;
                } else if (!link.stalled) {
                    link.toClient += message;
                }
            }
        }
    }
}

TFaultProxy::TFate TFaultProxy::Fate(const std::string& message, TLink& link) {
    if (link.stalled) {
        return TFate::Lose;
    }
    if (OperationTag(message) != kDelResponse) {
        return TFate::Pass;
    }
    std::lock_guard lock(armed);
    if (removalsLeft == 0 || --removalsLeft > 0) {
        return TFate::Pass;
    }
    if (hold) {
        held = true;
        heldChanged.notify_all();
        return TFate::Hold;
    }
    lost = true;
    link.stalled = loss == TLoss::Stall;
    return TFate::Lose;
}
