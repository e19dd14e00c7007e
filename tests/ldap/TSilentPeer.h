#pragma once
// A peer on a free loopback port that accepts connections and then says nothing: with
// `answerStartTls` it first grants each connection's StartTLS request. It hangs up every
// connection after `hangUpAfter`, so that a client that never gives up still comes to an end.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class TSilentPeer {
public:
    TSilentPeer(bool answerStartTls, std::chrono::milliseconds hangUpAfter);
    ~TSilentPeer();
    TSilentPeer(const TSilentPeer&) = delete;
    TSilentPeer& operator=(const TSilentPeer&) = delete;

    // host:port, or empty when no port could be had.
    std::string Address() const { return address; }

private:
    void Serve(bool answerStartTls, std::chrono::steady_clock::time_point hangUp);

    int listener = -1;
    std::string address;
    std::atomic<bool> stopping{false};
    std::thread server;
};
