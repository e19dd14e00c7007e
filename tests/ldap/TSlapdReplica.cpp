/*
 * Writes the configuration that makes one slapd copy another, and polls until the copy holds what
 * a test expects.
 */
#include "TSlapdReplica.h"

#include <chrono>
#include <thread>

namespace {

std::string ProviderConfig() {
    return "moduleload syncprov\noverlay syncprov\n";
}

// Retried each second, so that a copy that asked before the provider was ready asks again.
std::string ConsumerConfig(const std::string& provider) {
    return "syncrepl rid=001 provider=" + provider +
           " bindmethod=simple binddn=\"cn=Admin,o=Lab\" credentials=secret"
           " searchbase=\"o=Lab\" type=refreshAndPersist retry=\"1 +\" timeout=3\n"
           "updateref " +
           provider + "\n";
}

}  // namespace

// The deadline is looked at only after `done` has said no, so `done` is asked at least once.
bool WithinBound(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The provider is declared first and so is started first: its address must be known for the
// consumer's configuration.
TSlapdReplica::TSlapdReplica(const std::string& ldif)
    : provider("o=Lab", ldif, "mdb", ProviderConfig()),
      consumer("o=Lab", "", "mdb", ConsumerConfig(provider.Uri())) {}

bool TSlapdReplica::CopyHolds(const std::string& base, size_t count) const {
    // Asks for the exact count, so a copy still filling up is simply asked again.
    return provider.Started() && consumer.Started() &&
           WithinBound([&] { return consumer.Dns(base, "sub").size() == count; });
}
