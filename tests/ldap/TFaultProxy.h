#pragma once
// A loopback proxy in front of a server that, when armed, loses the answer to one removal:
// the server has made the removal, but the client never hears of it. It then either closes
// the connection or stalls it (forwards nothing more either way until the client hangs up).
// It can also hold the server's answers from one removal on, which stops a client at a known
// point until the test lets it go on.

#include <atomic>
#include <chrono>
#include <condition_variable>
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

    // Holds what the server says from its answer to the `nth` removal from now on (1 is the
    // next one) until Release: the client hears nothing more, while what it sends still
    // reaches the server, and what the server says before it ends is kept.
    void Hold(int nth);
    // Whether the held answer came within `limit`.
    bool AwaitHeld(std::chrono::seconds limit);
    // Passes on what was held and then goes on forwarding, or closes the connection when the
    // server ended it meanwhile; disarms the proxy.
    void Release();
    // Closes the connection, what was held lost; disarms the proxy.
    void Drop();

private:
    struct TLink;
    enum class TFate { Pass, Lose, Hold };
    void Serve();
    void Forward(TLink& link);
    // Whether the held link goes on being held; if not, whether what it holds is dropped.
    bool Holding(bool& drop);
    // What becomes of the server's complete message `message`.
    TFate Fate(const std::string& message, TLink& link);

    std::string serverHost;
    int serverPort = 0;
    int listener = -1;
    std::string uri;
    std::atomic<bool> stopping{false};
    std::mutex armed;
    int removalsLeft = 0;  // 0: not armed
    TLoss loss = TLoss::Close;
    bool lost = false;
    bool hold = false;  // the armed answer is held, not lost
    bool held = false;  // until Release or Drop
    bool dropHeld = false;
    std::condition_variable heldChanged;
    std::thread acceptor;
    std::vector<std::thread> links;
};
