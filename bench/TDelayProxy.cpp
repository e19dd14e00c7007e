/*
 * Passes bytes between pairs of loopback sockets, stamping each chunk with the time it may leave.
 * Start opens the listener and a pipe, then one worker thread runs a poll loop that owns the
 * links: each turn reads what has arrived, accepts at most one client, writes what is due and
 * drops finished links. The loop sleeps until a socket is ready or the earliest held chunk falls
 * due. The destructor wakes it through the pipe and joins it before closing any descriptor.
 */
#include "TDelayProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kReadSize = 65536;

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Non-blocking, with Nagle's wait off: a chunk leaves as soon as it is due.
void Prepare(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

TDelayProxy::TDelayProxy(uint16_t targetPort, std::chrono::microseconds delay)
    : targetPort(targetPort), delay(delay) {}

TDelayProxy::~TDelayProxy() {
    if (worker.joinable()) {
        char stop = 0;
        (void)!write(wake[1], &stop, 1);
        worker.join();
    }
    // Each socket is the from of one direction and the to of the other, so closing the two from
    // ends closes both sockets once.
    for (auto& link : links) {
        close(link->up.from);
        close(link->down.from);
    }
    for (int fd : {listener, wake[0], wake[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool TDelayProxy::Start(std::string& problem) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    // Binding to port 0 lets the system pick a free port, which getsockname then writes into
    // address.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(wake, O_CLOEXEC) != 0) {
        problem = std::string("cannot listen on the loopback: ") + std::strerror(errno);
        return false;
    }
    port = ntohs(address.sin_port);
    // Started last: the thread uses the listener and the pipe, and the port is not changed after
    // this, so Port() needs no lock.
    worker = std::thread([this] { Run(); });
    return true;
}

void TDelayProxy::Accept() {
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = Loopback(targetPort);
    // Connects while the socket still blocks, so the link is complete before Prepare makes both
    // ends non-blocking.
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(client);
        if (server >= 0) {
            close(server);
        }
        return;
    }
    Prepare(client);
    Prepare(server);
    auto link = std::make_unique<TLink>();
    link->up.from = client;
    link->up.to = server;
    link->down.from = server;
    link->down.to = client;
    links.push_back(std::move(link));
}

void TDelayProxy::Read(TDirection& way, TLink& link) {
    char buffer[kReadSize];
    ssize_t count = read(way.from, buffer, sizeof buffer);
    if (count > 0) {
        // Every chunk gets the same delay and is queued in the order read, so the front one is
        // always the first due.
        way.held.push_back(TChunk{TClock::now() + delay, std::string(buffer, count)});
    } else if (count == 0) {
        way.readEnded = true;
    } else if (errno != EAGAIN && errno != EINTR) {
        link.broken = true;
    }
}

bool TDelayProxy::Due(const TDirection& way, TClock::time_point now) const {
    return !way.held.empty() && way.held.front().due <= now;
}

void TDelayProxy::Write(TDirection& way, TLink& link) {
    while (Due(way, TClock::now())) {
        const std::string& bytes = way.held.front().bytes;
        // Goes on where a partial send stopped: if 600 of 1,000 bytes were taken, the next call
        // offers the other 400. MSG_NOSIGNAL turns a closed peer into an error instead of a
        // SIGPIPE that would end the process.
        ssize_t count =
            send(way.to, bytes.data() + way.written, bytes.size() - way.written, MSG_NOSIGNAL);
        if (count < 0) {
            link.broken = errno != EAGAIN && errno != EINTR;
            return;
        }
        way.written += static_cast<size_t>(count);
        if (way.written == bytes.size()) {
            way.held.pop_front();
            way.written = 0;
        }
    }
    // The sender's end of data is passed on only after all held chunks, or the receiver would lose
    // them. The other direction stays open.
    if (way.readEnded && way.held.empty() && !way.shutDown) {
        shutdown(way.to, SHUT_WR);
        way.shutDown = true;
    }
}

void TDelayProxy::Run() {
    std::vector<pollfd> polled;
    for (;;) {
        auto now = TClock::now();
        // The maximum stands for no chunk waiting for its time; the timeout then stays null and
        // ppoll waits without limit.
        auto next = TClock::time_point::max();
        polled.assign({pollfd{wake[0], POLLIN, 0}, pollfd{listener, POLLIN, 0}});
        for (auto& link : links) {
            for (TDirection* way : {&link->up, &link->down}) {
                short events = way->readEnded ? 0 : POLLIN;
                if (Due(*way, now)) {
                    events |= POLLOUT;
                } else if (!way->held.empty()) {
                    next = std::min(next, way->held.front().due);
                }
                // A socket with nothing to wait for is left out, or its hang-up would wake
                // the loop at once, again and again.
                short reading = static_cast<short>(events & POLLIN);
                short writing = static_cast<short>(events & POLLOUT);
                // poll ignores a negative descriptor, but the entry keeps its place, so each
                // direction always has two entries.
                polled.push_back(pollfd{reading != 0 ? way->from : -1, reading, 0});
                polled.push_back(pollfd{writing != 0 ? way->to : -1, writing, 0});
            }
        }
        timespec wait{};
        timespec* timeout = nullptr;
        if (next != TClock::time_point::max()) {
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now);
            left = std::max(left, std::chrono::nanoseconds(0));
            // ppoll takes nanoseconds, so delays below a millisecond hold; 2,500,000,000 ns
            // becomes 2 s and 500,000,000 ns.
            wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
            timeout = &wait;
        }
        if (ppoll(polled.data(), polled.size(), timeout, nullptr) < 0 && errno != EINTR) {
            return;
        }
        if ((polled[0].revents & POLLIN) != 0) {
            return;
        }
        // Entries 0 and 1 are the pipe and the listener; the links follow in the order they were
        // added, four entries each, so links must not change before this loop ends.
        size_t at = 2;
        for (auto& link : links) {
            for (TDirection* way : {&link->up, &link->down}) {
                if ((polled[at].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !way->readEnded) {
                    Read(*way, *link);
                }
                at += 2;
            }
        }
        // Only now: a link accepted before would have no place among the sockets polled.
        if ((polled[1].revents & POLLIN) != 0) {
            Accept();
        }
        // Tried on every link whatever was polled: a chunk that fell due during the wait had not
        // asked for POLLOUT.
        for (auto& link : links) {
            Write(link->up, *link);
            Write(link->down, *link);
        }
        // A broken link goes at once with whatever it still holds; a sound one goes when both
        // directions have passed on their end.
        std::erase_if(links, [](const std::unique_ptr<TLink>& link) {
            bool done = link->broken || (link->up.shutDown && link->down.shutDown);
            if (done) {
                close(link->up.from);
                close(link->down.from);
            }
            return done;
        });
    }
}
