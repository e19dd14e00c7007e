// treefell_delay_proxy TARGET_PORT DELAY_MS: passes connections on the loopback to
// TARGET_PORT, holding every chunk DELAY_MS (a decimal, 0 or more) in each direction. Prints
// the port it listens on, then runs until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TDelayProxy.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    long target = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    bool portRead = end != nullptr && *end == '\0' && target > 0 && target < 65536;
    double milliseconds = argc == 3 ? std::strtod(argv[2], &end) : -1;
    if (!portRead || *end != '\0' || milliseconds < 0 || milliseconds > 10000) {
        std::fprintf(stderr, "usage: treefell_delay_proxy TARGET_PORT DELAY_MS\n");
        return 2;
    }
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked before the proxy's thread starts, so that it inherits the mask.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    TDelayProxy proxy(static_cast<uint16_t>(target),
                      std::chrono::microseconds(static_cast<long>(milliseconds * 1000)));
    std::string problem;
    if (!proxy.Start(problem)) {
        std::fprintf(stderr, "treefell_delay_proxy: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%u\n", proxy.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stops, &signal);
    return 0;
}
