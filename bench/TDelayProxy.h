#pragma once
// A loopback proxy that holds every chunk it reads for a set delay, in each direction, before
// passing it on, and limits nothing else: a link with a round trip of twice the delay, for
// timing deletions as a network away. It listens on a free loopback port and connects each
// client to the target port, also on the loopback.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TDelayProxy {
public:
    TDelayProxy(uint16_t targetPort, std::chrono::microseconds delay);
    ~TDelayProxy();
    TDelayProxy(const TDelayProxy&) = delete;
    TDelayProxy& operator=(const TDelayProxy&) = delete;

    // Listens and starts passing data on in a thread of its own; false with the reason.
    bool Start(std::string& problem);
    uint16_t Port() const { return port; }

private:
    using TClock = std::chrono::steady_clock;
    struct TChunk {
        TClock::time_point due;
        std::string bytes;
    };
    // One way of a link: what was read from `from` and waits to be written to `to`.
    struct TDirection {
        int from = -1;
        int to = -1;
        std::deque<TChunk> held;
        size_t written = 0;  // of the first chunk held
        bool readEnded = false;
        bool shutDown = false;
    };
    struct TLink {
        TDirection up;    // client to server
        TDirection down;  // server to client
        bool broken = false;
    };

    void Run();
    void Accept();
    void Read(TDirection& way, TLink& link);
    void Write(TDirection& way, TLink& link);
    bool Due(const TDirection& way, TClock::time_point now) const;

    uint16_t targetPort;
    std::chrono::microseconds delay;
    uint16_t port = 0;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::vector<std::unique_ptr<TLink>> links;
    std::thread worker;
};
