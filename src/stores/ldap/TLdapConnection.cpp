#include "TLdapConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KerberosFault.h"
#include "LdapEntryClass.h"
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

// SASL EXTERNAL and GSSAPI ask nothing: the identity is the one the link or the user's
// Kerberos credentials already carry. An authorization identity left unanswered is none.
int NoInteraction(LDAP*, unsigned, void*, void*) {
    return LDAP_SUCCESS;
}

// The least strength SASL must give a Kerberos session: 56 is an encrypting layer, 1 would
// be integrity alone. A TLS link's strength counts toward it, so that over StartTLS the layer
// may be TLS's.
constexpr ber_len_t kLeastKerberosStrength = 56;

// Cyrus SASL's codes, which libldap folds into fewer of its own but keeps at the head of the
// diagnostic message ("SASL(-15): mechanism too weak ...").
constexpr int kSaslNoMechanism = -4;
constexpr int kSaslTooWeak = -15;

int SaslCode(const std::string& diagnostic) {
    int code = 0;
    return std::sscanf(diagnostic.c_str(), "SASL(%d)", &code) == 1 ? code : 0;
}

// The host of the first address in `uri` (a list as libldap takes it, split at spaces and
// commas): the service principal is ldap/HOST. Empty when an address has none (ldap:/// would
// reach the local host under a name nobody chose) or cannot be read.
std::string ServiceHost(const std::string& uri) {
    std::string first;
    size_t start = 0;
    while ((start = uri.find_first_not_of(" ,", start)) != std::string::npos) {
        size_t end = std::min(uri.find_first_of(" ,", start), uri.size());
        LDAPURLDesc* address = nullptr;
        if (ldap_url_parse(uri.substr(start, end - start).c_str(), &address) != LDAP_URL_SUCCESS) {
            return "";
        }
        std::string host = address->lud_host != nullptr ? address->lud_host : "";
        ldap_free_urldesc(address);
        if (host.empty()) {
            return "";
        }
        first = first.empty() ? host : first;
        start = end;
    }
    return first;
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
    batched.Install(ld);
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
        lost = true;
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
    if (config.sasl == TLdapSasl::Gssapi && ServiceHost(config.uri).empty()) {
        reason = config.uri +
                 ": a Kerberos bind needs the server's host name in the uri, as its"
                 " principal ldap/HOST names it";
        return kErrBadCredentials;
    }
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
    if (config.sasl == TLdapSasl::Gssapi) {
        return KerberosBind(reason);
    }
    int result = LDAP_SUCCESS;
    if (config.sasl == TLdapSasl::External) {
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
        std::string who = config.sasl == TLdapSasl::External ? "SASL EXTERNAL"
                          : config.bindDN.empty()            ? "anonymous"
                                                             : "\"" + config.bindDN + "\"";
        reason = config.uri + ": the bind as " + who + " failed (" + ServerMessage(result) + ")";
        TNWCode code = LdapResultCode(result);
        return code != 0 ? code : kErrStoreFailure;
    }
    return 0;
}

TNWCode TLdapConnection::KerberosBind(std::string& reason) {
    // The service ticket asked for is ldap/HOST with HOST as the uri says: a reverse look-up
    // would let whoever answers it choose the service.
    ber_len_t strength = kLeastKerberosStrength;
    if (ldap_set_option(ld, LDAP_OPT_X_SASL_NOCANON, LDAP_OPT_ON) != LDAP_OPT_SUCCESS ||
        ldap_set_option(ld, LDAP_OPT_X_SASL_SSF_MIN, &strength) != LDAP_OPT_SUCCESS) {
        reason = config.uri + ": the Kerberos (SASL GSSAPI) settings were refused";
        return kErrBadCredentials;
    }
    int result = ldap_sasl_interactive_bind_s(ld, nullptr, "GSSAPI", nullptr, nullptr,
                                              LDAP_SASL_QUIET, NoInteraction, nullptr);
    if (result == LDAP_SUCCESS) {
        return 0;
    }
    std::string message = ServerMessage(result);
    if (LdapConnectionLost(result)) {
        reason = config.uri + ": the Kerberos bind failed (" + message + ")";
        return LdapResultCode(result);
    }
    if (std::string fault = KerberosFault(ServiceHost(config.uri)); !fault.empty()) {
        reason = config.uri + ": " + fault;
        return kErrBadCredentials;
    }
    switch (SaslCode(diagnostic)) {
        case kSaslTooWeak:
            reason = config.uri +
                     ": the server offers Kerberos protection weaker than SASL strength " +
                     std::to_string(kLeastKerberosStrength) + " (encryption): not binding";
            return kErrSecureLink;
        case kSaslNoMechanism:
            reason = config.uri + ": no Kerberos (SASL GSSAPI) bind is possible: the SASL module " +
                     "(libsasl2-modules-gssapi-mit) is missing or the server offers none (" +
                     message + ")";
            return kErrBadCredentials;
        default:
            reason = config.uri + ": the Kerberos bind failed (" + message + ")";
            TNWCode code = LdapResultCode(result);
            return code != kErrStoreFailure && code != 0 ? code : kErrBadCredentials;
    }
}

const TLdapSchema& TLdapConnection::Schema() {
    if (!schemaRead && ld != nullptr) {
        schemaRead = true;
        ReadLdapSchema(ld, schema);
    }
    return schema;
}

void TLdapConnection::Drop() {
    if (ld != nullptr) {
        ldap_unbind_ext_s(ld, nullptr, nullptr);
        ld = nullptr;
    }
    schema = TLdapSchema{};
    schemaRead = false;
}
