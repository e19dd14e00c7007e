/*
 * Finds why no ticket for a host's LDAP service can be had by going through the steps a client
 * takes and stopping at the first that fails. KerberosFault opens the context, the default cache
 * and its client principal, looks up the end of the ticket-granting ticket, then asks for the
 * service ticket and words the error code it gets. TKerberos holds each handle as it is obtained,
 * so an early return releases them too, and the helpers borrow from it. The order matters, since
 * the later steps use handles from the earlier ones.
 */
#include "KerberosFault.h"

#include <krb5.h>

#include <ctime>

namespace {

// What the calls handed out, freed however the diagnosis ends. Messages need no context:
// libkrb5 then gives the code's own text.
struct TKerberos {
    // Null means not obtained. The calls in KerberosFault write straight into these fields, and
    // after a failed one the field is set back to null so that the destructor does not release it.
    krb5_context context = nullptr;
    krb5_ccache cache = nullptr;
    krb5_principal client = nullptr;
    krb5_principal server = nullptr;
    krb5_creds* ticket = nullptr;

    TKerberos() = default;
    // A copy would release the same handles a second time.
    TKerberos(const TKerberos&) = delete;
    TKerberos& operator=(const TKerberos&) = delete;
    ~TKerberos() {
        if (context == nullptr) {
            return;
        }
        // The context goes last because the other releases need it.
        krb5_free_creds(context, ticket);
        krb5_free_principal(context, server);
        krb5_free_principal(context, client);
        if (cache != nullptr) {
            krb5_cc_close(context, cache);
        }
        krb5_free_context(context);
    }

    std::string Message(krb5_error_code code) const {
        const char* text = krb5_get_error_message(context, code);
        std::string message = text != nullptr ? text : "unknown Kerberos error";
        krb5_free_error_message(context, text);
        return message;
    }

    std::string Name(krb5_const_principal principal) const {
        char* text = nullptr;
        if (krb5_unparse_name(context, principal, &text) != 0) {
            // A name that cannot be written out must not stop the diagnosis, so a placeholder
            // takes its place.
            return "?";
        }
        std::string name = text;
        krb5_free_unparsed_name(context, text);
        return name;
    }

    std::string CacheName() const {
        char* text = nullptr;
        if (krb5_cc_get_full_name(context, cache, &text) != 0) {
            return "the default cache";
        }
        std::string name = text;
        krb5_free_string(context, text);
        return name;
    }
};

std::string Text(const krb5_data& data) {
    // The data is counted and need not end in a zero byte, so the length is passed along.
    return std::string(data.data, data.length);
}

// When the ticket-granting ticket of the client's own realm ends; 0 when the cache holds none.
krb5_timestamp TicketEnd(const TKerberos& kerberos) {
    std::string realm = Text(kerberos.client->realm);
    krb5_principal granting = nullptr;
    // For a realm R this builds krbtgt/R in realm R; the null ends the variable list of name
    // parts.
    if (krb5_build_principal(kerberos.context, &granting, realm.size(), realm.c_str(),
                             KRB5_TGS_NAME, realm.c_str(), nullptr) != 0) {
        return 0;
    }
    krb5_timestamp end = 0;
    krb5_cc_cursor cursor = nullptr;
    if (krb5_cc_start_seq_get(kerberos.context, kerberos.cache, &cursor) == 0) {
        krb5_creds held;
        while (krb5_cc_next_cred(kerberos.context, kerberos.cache, &cursor, &held) == 0) {
            // The cache may hold several such tickets, and the latest end counts: ends of 100 and
            // 250 give 250.
            if (krb5_principal_compare(kerberos.context, held.server, granting) &&
                held.times.endtime > end) {
                end = held.times.endtime;
            }
            krb5_free_cred_contents(kerberos.context, &held);
        }
        krb5_cc_end_seq_get(kerberos.context, kerberos.cache, &cursor);
    }
    krb5_free_principal(kerberos.context, granting);
    return end;
}

std::string Clock(krb5_timestamp when) {
    // Going through the unsigned type, a time past January 2038, negative in the signed 32-bit
    // stamp, still reads as a later date: -2147483648 becomes 2147483648.
    time_t seconds = static_cast<time_t>(static_cast<uint32_t>(when));
    tm local{};
    char text[32] = "?";
    if (localtime_r(&seconds, &local) != nullptr) {
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

// The realm a service on `host` is looked for in when the host's name maps to none.
std::string ServiceRealm(const TKerberos& kerberos, const std::string& host) {
    // A referral realm is an empty one, left when the host maps to no realm; the library's
    // fallback realm is used then, and an empty result means that none was found.
    if (!krb5_is_referral_realm(&kerberos.server->realm)) {
        return Text(kerberos.server->realm);
    }
    krb5_data name{KV5M_DATA, static_cast<unsigned>(host.size()), const_cast<char*>(host.data())};
    char** realms = nullptr;
    std::string realm;
    if (krb5_get_fallback_host_realm(kerberos.context, &name, &realms) == 0) {
        realm = realms != nullptr && realms[0] != nullptr ? realms[0] : "";
        krb5_free_host_realm(kerberos.context, realms);
    }
    return realm;
}

}  // namespace

std::string KerberosFault(const std::string& host) {
    TKerberos kerberos;
    if (krb5_error_code code = krb5_init_context(&kerberos.context); code != 0) {
        kerberos.context = nullptr;
        return "Kerberos cannot start (" + kerberos.Message(code) + ")";
    }
    if (krb5_error_code code = krb5_cc_default(kerberos.context, &kerberos.cache); code != 0) {
        kerberos.cache = nullptr;
        return "no Kerberos credentials: run kinit (" + kerberos.Message(code) + ")";
    }
    if (krb5_cc_get_principal(kerberos.context, kerberos.cache, &kerberos.client) != 0) {
        kerberos.client = nullptr;
        return "no Kerberos credentials: run kinit (nothing in " + kerberos.CacheName() + ")";
    }
    std::string user = kerberos.Name(kerberos.client);
    krb5_timestamp now = 0;
    krb5_timestamp end = TicketEnd(kerberos);
    if (end == 0) {
        return "no Kerberos credentials: run kinit (no ticket of " + user + " in " +
               kerberos.CacheName() + ")";
    }
    auto expired = [&] {
        return "the Kerberos ticket of " + user + " expired at " + Clock(end) + ": run kinit";
    };
    // If the clock cannot be read, this check is skipped and the request below decides. A ticket
    // ending at the current second counts as expired.
    if (krb5_timeofday(kerberos.context, &now) == 0 && now >= end) {
        return expired();
    }
    if (krb5_error_code code = krb5_sname_to_principal(kerberos.context, host.c_str(), "ldap",
                                                       KRB5_NT_SRV_HST, &kerberos.server);
        code != 0) {
        kerberos.server = nullptr;
        return "no Kerberos service name for " + host + " (" + kerberos.Message(code) + ")";
    }
    krb5_creds wanted{};
    // Both principals stay owned by kerberos; wanted only borrows them and is not freed.
    wanted.client = kerberos.client;
    wanted.server = kerberos.server;
    // Not kept in the user's cache: the diagnosis changes nothing.
    krb5_error_code code = krb5_get_credentials(kerberos.context, KRB5_GC_NO_STORE, kerberos.cache,
                                                &wanted, &kerberos.ticket);
    if (code == 0) {
        return "";
    }
    std::string realm = Text(kerberos.client->realm);
    std::string service = "ldap/" + host;
    switch (code) {
        case KRB5KRB_AP_ERR_TKT_EXPIRED:
            return expired();
        case KRB5KDC_ERR_S_PRINCIPAL_UNKNOWN: {
            std::string serverRealm = ServiceRealm(kerberos, host);
            // With a user of realm A and a service in realm B, the advice is to log in to B. With
            // equal realms, or none found for the host, the host name in the uri is taken as the
            // cause.
            if (!serverRealm.empty() && serverRealm != realm) {
                return "the Kerberos ticket of " + user + " is for realm " + realm +
                       ", which gives none for " + service + "@" + serverRealm +
                       ": run kinit as a user of " + serverRealm;
            }
            return "the Kerberos service " + service + " is not in the KDC of " + realm +
                   ": name the server in the uri as its principal does";
        }
        case KRB5_KDC_UNREACH:
            return "no KDC of realm " + realm + " answers (" + kerberos.Message(code) + ")";
        default:
            return "Kerberos gives no ticket for " + service + " (" + kerberos.Message(code) + ")";
    }
}
