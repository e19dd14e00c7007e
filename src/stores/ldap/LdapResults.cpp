/*
 * Turns libldap result codes into the client's directory codes, picks out those that end a
 * connection, and waits for an operation's complete answer with signals blocked.
 */
#include "LdapResults.h"

#include <pthread.h>

#include <csignal>

TNWCode LdapResultCode(int result) {
    switch (result) {
        case LDAP_SUCCESS:
            return 0;
        case LDAP_NO_SUCH_OBJECT:
            return kErrNoSuchEntry;
        case LDAP_INSUFFICIENT_ACCESS:
        case LDAP_STRONG_AUTH_REQUIRED:
        case LDAP_INAPPROPRIATE_AUTH:
            return kErrNoAccess;
        case LDAP_NOT_ALLOWED_ON_NONLEAF:
            return kErrContainerNotEmpty;
        case LDAP_ALREADY_EXISTS:
            return kErrEntryExists;
        case LDAP_INVALID_DN_SYNTAX:
            return kErrBadName;
        case LDAP_SIZELIMIT_EXCEEDED:
        case LDAP_ADMINLIMIT_EXCEEDED:
            return kErrSizeLimit;
        case LDAP_UNWILLING_TO_PERFORM:
            return kErrUnwilling;
        case LDAP_BUSY:
            return kErrServerBusy;
        case LDAP_UNAVAILABLE:
            return kErrServerUnavailable;
        case LDAP_SERVER_DOWN:
        case LDAP_CONNECT_ERROR:
            return kErrServerDown;
        case LDAP_TIMEOUT:
        case LDAP_TIMELIMIT_EXCEEDED:
            return kErrTimeout;
        case LDAP_INVALID_CREDENTIALS:
            return kErrBadCredentials;
        default:
            // Unlisted codes, libldap's other negative ones included, still come back as a
            // failure.
            return kErrStoreFailure;
    }
}

bool LdapConnectionLost(int result) {
    // LDAP_TIMEOUT is the client's own wait running out; LDAP_TIMELIMIT_EXCEEDED is an answer from
    // the server, so that connection stays in use.
    return result == LDAP_SERVER_DOWN || result == LDAP_CONNECT_ERROR || result == LDAP_TIMEOUT;
}

int LdapResultWhole(LDAP* ld, int id, int waitMilliseconds, LDAPMessage** message) {
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval wait{waitMilliseconds / 1000, (waitMilliseconds % 1000) * 1000};
    sigset_t every;
    sigset_t saved;
    sigfillset(&every);
    // Only the calling thread's mask changes, and the saved one is put back, so a signal blocked
    // before the call stays blocked.
    pthread_sigmask(SIG_BLOCK, &every, &saved);
    int kind = ldap_result(ld, id, LDAP_MSG_ALL, &wait, message);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return kind;
}
