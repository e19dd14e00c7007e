#pragma once
// A loopback proxy in front of a server that, when armed, loses the answer to one removal:
// the server has made the removal, but the client never hears of it. It then either closes
// the connection or stalls it (forwards nothing more either way until the client hangs up).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TFaultProxy {
public:
    enum class TLoss { Close, Stall };

    // Forwards to `server`, host:port on the loopback.
    explicit TFaultProxy(const std::string& server);
    ~TFaultProxy();
    TFaultProxy(const TFaultProxy&) = delete;
    TFaultProxy& operator=(const TFaultProxy&) = delete;

    // ldap://host:port, or empty when no port could be had.
    std::string Uri() const { return uri; }

    // Loses the answer to the `nth` removal from now on (1 is the next one) in the way given.
    void Arm(int nth, TLoss loss);
    // Whether the armed answer was lost; disarms the proxy.
    bool Disarm();

private:
    struct TLink;
    void Serve();
    void Forward(TLink& link);
    // Whether the server's complete message `message` goes on to the client.
    bool Passes(const std::string& message, TLink& link);

    std::string serverHost;
    int serverPort = 0;
    int listener = -1;
    std::string uri;
    std::atomic<bool> stopping{false};
    std::mutex armed;
    int removalsLeft = 0;  // 0: not armed
    TLoss loss = TLoss::Close;
    bool lost = false;
    std::thread acceptor;
    std::vector<std::thread> links;
};
