#include "TLdapConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "LdapResults.h"
#include "OwnerOnly.h"
#include "ldif/TLdifReader.h"

namespace {

// libldap reads ldaprc files and LDAP* variables at its first use unless LDAPNOINIT is set;
// set here, before main, so that no call can come first.
const bool kNoLdapInit = setenv("LDAPNOINIT", "1", 1) == 0;

// libldap and its LDIF routines print some of their own findings to standard error
// ("ldap_pvt_decode_b64_inplace: invalid base64 ..."), in front of the reason the program
// gives for the same fault; they are dropped, before main as well.
void DropLibraryText(const char*) {}
const bool kQuietLibrary =
    ber_set_option(nullptr, LBER_OPT_LOG_PRINT_FN, reinterpret_cast<void*>(DropLibraryText)) ==
    LBER_OPT_SUCCESS;

constexpr int kNetworkSeconds = 5;
constexpr int kOperationSeconds = 30;
constexpr auto kRetryPause = std::chrono::seconds(2);
constexpr const char* kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";

// The first line of a file that only its owner may read; the reason otherwise. Opened as
// an LDIF file is, so that a FIFO or a device is refused rather than waited on.
bool ReadPassword(const std::string& path, std::string& password, std::string& reason) {
    std::string problem;
    int fd = OpenLdifFile(path, O_RDONLY, problem);
    if (fd < 0) {
        reason = path + ": the password file " + problem;
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        reason = path + ": the password file cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    reason = OpenToOthers(path, "the password file", info, S_IRWXG | S_IRWXO);
    if (!reason.empty()) {
        close(fd);
        return false;
    }
    char buffer[4096];
    ssize_t count = read(fd, buffer, sizeof buffer);
    close(fd);
    if (count < 0) {
        reason = path + ": the password file cannot be read";
        return false;
    }
    size_t end = 0;
    while (end < static_cast<size_t>(count) && buffer[end] != '\n' && buffer[end] != '\r') {
        ++end;
    }
    password.assign(buffer, end);
    explicit_bzero(buffer, sizeof buffer);
    return true;
}

// SASL EXTERNAL asks nothing: the identity is the one the link already carries.
int NoInteraction(LDAP*, unsigned, void*, void*) {
    return LDAP_SUCCESS;
}

}  // namespace

TLdapConnection::TLdapConnection(TLdapConfig config)
    : config(std::move(config)), handshake(std::chrono::seconds(kNetworkSeconds)) {}

TLdapConnection::~TLdapConnection() {
    Drop();
}

timeval TLdapConnection::OperationTimeout() {
    return timeval{kOperationSeconds, 0};
}

LDAP* TLdapConnection::Handle(TNWCode& code, std::string& reason) {
    code = 0;
    if (ld != nullptr) {
        return ld;
    }
    if (std::chrono::steady_clock::now() < retryAfter) {
        code = kErrServerDown;
        reason = config.uri + ": the server could not be reached a moment ago";
        return nullptr;
    }
    if ((code = Connect(reason)) != 0) {
        if (code == kErrServerDown || code == kErrTimeout) {
            retryAfter = std::chrono::steady_clock::now() + kRetryPause;
        }
        Drop();
        return nullptr;
    }
    return ld;
}

TNWCode TLdapConnection::Failed(int result) {
    diagnostic.clear();
    if (ld != nullptr) {
        char* message = nullptr;
        if (ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS &&
            message != nullptr) {
            diagnostic = message;
            ldap_memfree(message);
        }
    }
    if (LdapConnectionLost(result)) {
        ++losses;
        Drop();
        // A server that stalls would make every operation after it wait its own bound.
        if (result == LDAP_TIMEOUT) {
            retryAfter = std::chrono::steady_clock::now() + kRetryPause;
        }
    }
    return LdapResultCode(result);
}

std::string TLdapConnection::ServerMessage(int result) {
    Failed(result);
    std::string text = ldap_err2string(result);
    return diagnostic.empty() ? text : text + ": " + diagnostic;
}

TNWCode TLdapConnection::Connect(std::string& reason) {
    handshake.Arm();
    TNWCode code = ConnectAndBind(reason);
    handshake.Disarm();
    if (code != 0 && handshake.TimedOut()) {
        reason = config.uri + ": the TLS handshake did not finish within " +
                 std::to_string(kNetworkSeconds) + " s";
        return kErrTimeout;
    }
    return code;
}

TNWCode TLdapConnection::ConnectAndBind(std::string& reason) {
    (void)kNoLdapInit;
    (void)kQuietLibrary;
    if (int result = ldap_initialize(&ld, config.uri.c_str()); result != LDAP_SUCCESS) {
        ld = nullptr;
        reason = config.uri + ": not a directory server address (" + ldap_err2string(result) + ")";
        return kErrServerDown;
    }
    int version = LDAP_VERSION3;
    int deref = LDAP_DEREF_NEVER;
    timeval network{kNetworkSeconds, 0};
    timeval operation = OperationTimeout();
    bool set = ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version) == LDAP_OPT_SUCCESS &&
               ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) == LDAP_OPT_SUCCESS &&
               ldap_set_option(ld, LDAP_OPT_DEREF, &deref) == LDAP_OPT_SUCCESS &&
               ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &network) == LDAP_OPT_SUCCESS &&
               ldap_set_option(ld, LDAP_OPT_TIMEOUT, &operation) == LDAP_OPT_SUCCESS;
    // Certificates and host names are checked; the TLS settings are made only for a
    // connection that uses TLS, since loading the authorities costs time at each reconnect.
    std::string authorities = !config.caFile.empty() ? config.caFile : kSystemAuthorities;
    if (set && (config.startTLS || config.uri.rfind("ldaps://", 0) == 0)) {
        int demand = LDAP_OPT_X_TLS_DEMAND;
        int newContext = 0;
        set = ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) == LDAP_OPT_SUCCESS &&
              ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, authorities.c_str()) ==
                  LDAP_OPT_SUCCESS &&
              ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &newContext) == LDAP_OPT_SUCCESS &&
              handshake.Install(ld);
    }
    if (!set) {
        reason = config.uri + ": the connection settings were refused (" + authorities + ")";
        return kErrSecureLink;
    }
    if (config.startTLS) {
        if (int result = ldap_start_tls_s(ld, nullptr, nullptr); result != LDAP_SUCCESS) {
            // Nothing else goes over this connection: it is dropped unprotected.
            reason = config.uri + ": StartTLS failed, not connecting in clear text (" +
                     ServerMessage(result) + ")";
            return result == LDAP_SERVER_DOWN || result == LDAP_CONNECT_ERROR ? kErrServerDown
                                                                              : kErrSecureLink;
        }
    }
    return Bind(reason);
}

TNWCode TLdapConnection::Bind(std::string& reason) {
    int result = LDAP_SUCCESS;
    if (config.saslExternal) {
        result = ldap_sasl_interactive_bind_s(ld, nullptr, "EXTERNAL", nullptr, nullptr,
                                              LDAP_SASL_QUIET, NoInteraction, nullptr);
    } else {
        std::string password;
        if (!config.bindDN.empty() && !ReadPassword(config.passwordFile, password, reason)) {
            return kErrBadCredentials;
        }
        berval credentials{password.size(), password.data()};
        result = ldap_sasl_bind_s(ld, config.bindDN.c_str(), LDAP_SASL_SIMPLE, &credentials,
                                  nullptr, nullptr, nullptr);
        explicit_bzero(password.data(), password.size());
    }
    if (result != LDAP_SUCCESS) {
        std::string who = config.saslExternal     ? "SASL EXTERNAL"
                          : config.bindDN.empty() ? "anonymous"
                                                  : "\"" + config.bindDN + "\"";
        reason = config.uri + ": the bind as " + who + " failed (" + ServerMessage(result) + ")";
        TNWCode code = LdapResultCode(result);
        return code != 0 ? code : kErrStoreFailure;
    }
    return 0;
}

void TLdapConnection::Drop() {
    if (ld != nullptr) {
        ldap_unbind_ext_s(ld, nullptr, nullptr);
        ld = nullptr;
    }
}
