/*
 * Runs a loopback listener and one thread that accepts connections and reads what they send
 * without answering, save for one granted StartTLS each when asked. The constructor opens the
 * listener before it starts the thread; the destructor sets the stop flag, joins the thread and
 * only then closes the listener, which the thread polls until its end. The accepted sockets belong
 * to the thread alone.
 */
#include "TSilentPeer.h"

#include "LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// An ExtendedResponse with result success to the request `id`, as one BER message.
std::string StartTlsGranted(unsigned char id) {
    // The lengths are given because the second piece holds zero bytes, at which a plain C string
    // would end. The outer length 0x0c is 12: three bytes of message ID and nine of response.
    return std::string("\x30\x0c\x02\x01", 4) + static_cast<char>(id) +
           std::string("\x78\x07\x0a\x01\x00\x04\x00\x04\x00", 9);
}

// The message ID of a request that begins with a short SEQUENCE and a one-byte INTEGER.
unsigned char RequestId(const char* request, ssize_t length) {
    return length > 4 && request[2] == 0x02 && request[3] == 0x01
               ? static_cast<unsigned char>(request[4])
               : 1;
}

}  // namespace

TSilentPeer::TSilentPeer(bool answerStartTls, std::chrono::milliseconds hangUpAfter) {
    int port = 0;
    listener = ListenOnLoopback(port);
    if (listener < 0) {
        return;
    }
    address = "127.0.0.1:" + std::to_string(port);
    server = std::thread(&TSilentPeer::Serve, this, answerStartTls,
                         std::chrono::steady_clock::now() + hangUpAfter);
}

TSilentPeer::~TSilentPeer() {
    stopping = true;
    if (server.joinable()) {
        server.join();
    }
    if (listener >= 0) {
        close(listener);
    }
}

void TSilentPeer::Serve(bool answerStartTls, std::chrono::steady_clock::time_point hangUp) {
    struct TPeer {
        int socket;
        bool answered;
    };
    std::vector<TPeer> peers;
    while (!stopping && std::chrono::steady_clock::now() < hangUp) {
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        for (const TPeer& peer : peers) {
            watched.push_back({peer.socket, POLLIN, 0});
        }
        // Wakes at least every 50 ms, so that the stop flag and the hang-up time are seen without
        // traffic.
        if (poll(watched.data(), watched.size(), 50) <= 0) {
            continue;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                peers.push_back({accepted, !answerStartTls});
            }
        }
        for (size_t i = 1; i < watched.size(); ++i) {
            if ((watched[i].revents & POLLIN) == 0) {
                continue;
            }
            // watched[0] is the listener, so watched[i] belongs to peers[i - 1]; a peer accepted
            // in this round waits for the next poll.
            TPeer& peer = peers[i - 1];
            char request[512];
            ssize_t got = read(peer.socket, request, sizeof request);
            if (got <= 0) {
                close(peer.socket);
                peer.socket = -1;
            } else if (!peer.answered) {
                std::string reply = StartTlsGranted(RequestId(request, got));
                peer.answered = write(peer.socket, reply.data(), reply.size()) > 0;
            }
        }
        // Only after the loop, since erasing earlier would shift the peers against watched.
        std::erase_if(peers, [](const TPeer& peer) { return peer.socket < 0; });
    }
    for (const TPeer& peer : peers) {
        close(peer.socket);
    }
}
