/*
 * Binds a TCP socket to the loopback address with port 0, so that the system picks a free port,
 * and reads that port back with getsockname.
 */
#include "LoopbackListener.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int ListenOnLoopback(int& port) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        // When socket() itself failed there is nothing to close.
        if (listener >= 0) {
            close(listener);
        }
        return -1;
    }
    port = ntohs(at.sin_port);
    return listener;
}
