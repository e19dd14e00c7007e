/*
 * Sets up a KDC, certificates and any number of slapd servers in one temporary folder, for tests
 * that log in with Kerberos. The constructor starts the KDC and makes the certificates, which
 * StartSlapd then hands to each server along with the KDC's keytab. Kinit gets a ticket into a
 * cache file, and Run starts a program that sees that cache. The Kerberos settings are passed
 * through /usr/bin/env, so the test process's own environment stays as it was.
 */
#include "TKerberosLab.h"

#include "TSlapdServer.h"

#include <glob.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr const char* kRealm = "TREEFELL.TEST";

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A pattern without a match makes glob return an error, which counts as false here.
bool Matches(const char* pattern) {
    glob_t found{};
    bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

}  // namespace

// Names the first thing the lab needs and cannot find; an empty string means that all of it is
// there.
std::string TKerberosLab::Missing() {
    const char* programs[] = {"/usr/sbin/krb5kdc", "/usr/sbin/kdb5_util", "/usr/sbin/kadmin.local",
                              "/usr/bin/kinit", "/usr/sbin/slapd"};
    for (const char* program : programs) {
        if (access(program, X_OK) != 0) {
            return program;
        }
    }
    // The module's folder depends on the system: some have a directory per architecture below
    // /usr/lib, others do not.
    if (!Matches("/usr/lib/*/sasl2/libgssapiv2.so*") &&
        !Matches("/usr/lib/sasl2/libgssapiv2.so*")) {
        return "Cyrus SASL's GSSAPI module (libsasl2-modules-gssapi-mit)";
    }
    return "";
}

TKerberosLab::TKerberosLab() {
    std::filesystem::create_directories(LDAP_TEST_ROOT);
    std::string pattern = LDAP_TEST_ROOT "/kerberos-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a Kerberos lab folder");
    }
    folder = pattern;
    TProcessResult kdc = RunProgram(KDC_SERVER, {"start", folder + "/kdc"});
    TProcessResult certs = RunProgram(SLAPD_SERVER, {"certs", folder + "/certs"});
    started = kdc.status == 0 && certs.status == 0;
    if (!started) {
        ADD_FAILURE() << "the KDC did not start: " << kdc.err << certs.err;
    }
}

TKerberosLab::~TKerberosLab() {
    // The servers stop before the KDC, and the folder goes last because the stop commands are
    // given paths inside it.
    for (const std::string& server : servers) {
        RunProgram(SLAPD_SERVER, {"stop", server});
    }
    RunProgram(KDC_SERVER, {"stop", folder + "/kdc"});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string TKerberosLab::StartSlapd(const std::string& ldif, bool mapped,
                                     const std::string& settings) {
    // Numbered by the servers so far: the first gets slapd-0, the next slapd-1.
    std::string server = folder + "/slapd-" + std::to_string(servers.size());
    std::filesystem::create_directories(server);
    // Recorded before the start, so that the destructor also stops a server whose start failed
    // halfway.
    servers.push_back(server);
    std::ofstream(server + "/data.ldif") << ldif;
    // The service name is the one the client asks for, not the machine's own name.
    std::ofstream global(server + "/global.conf");
    global << "sasl-host 127.0.0.1\n";
    if (mapped) {
        // Gives alice's SASL name the DN cn=user,o=Lab, and with it that entry's rights. The
        // pattern is anchored at both ends, so a name with a realm part, such as
        // uid=alice,cn=other,cn=gssapi,cn=auth, does not match.
        global << "authz-regexp \"^uid=alice,cn=gssapi,cn=auth$\" \"cn=user,o=Lab\"\n";
    }
    global << settings;
    // Closing writes out the buffered text, which has to be on disk before slapd starts.
    global.close();
    // slapd reads its keytab through KRB5_KTNAME, in its own environment only.
    TProcessResult result = RunProgram(
        "/usr/bin/env", {"KRB5_CONFIG=" + folder + "/kdc/krb5.conf",
                         "KRB5_KTNAME=FILE:" + folder + "/kdc/ldap.keytab", SLAPD_SERVER, "start",
                         server, folder + "/certs", "o=Lab", server + "/data.ldif"});
    if (result.status != 0) {
        ADD_FAILURE() << "slapd did not start: " << result.err;
        return "";
    }
    return ReadLine(server + "/uri");
}

std::vector<std::string> TKerberosLab::Dns(const std::string& uri, const std::string& base,
                                           const std::string& scope) const {
    // LDAPNOINIT keeps the machine's own LDAP client settings out of the search. The simple bind
    // needs no ticket, so this works whatever the state of the caches.
    TProcessResult result =
        RunProgram("/usr/bin/env", {"LDAPNOINIT=1", "/usr/bin/ldapsearch", "-x", "-LLL", "-o",
                                    "ldif-wrap=no", "-H", uri, "-D", "cn=Admin,o=Lab", "-w",
                                    "secret", "-b", base, "-s", scope, "(objectClass=*)", "1.1"});
    return SearchedDns(result.out);
}

// The lifetime is part of the cache name, so a short ticket does not overwrite the user's usual
// one: alice with "5s" gets alice-5s.cc, without a lifetime alice.cc. The key comes from the
// user's keytab, so no password is asked for. On failure the test is marked as failed and the
// cache name is still returned.
std::string TKerberosLab::Kinit(const std::string& user, const std::string& lifetime) {
    std::string cache =
        "FILE:" + folder + "/" + user + (lifetime.empty() ? "" : "-" + lifetime) + ".cc";
    std::string principal = user + (user == "bob" ? "@OTHER.TEST" : std::string("@") + kRealm);
    std::vector<std::string> args = {"KRB5_CONFIG=" + folder + "/kdc/krb5.conf",
                                     "KRB5CCNAME=" + cache, "/usr/bin/kinit"};
    if (!lifetime.empty()) {
        args.insert(args.end(), {"-l", lifetime});
    }
    args.insert(args.end(), {"-k", "-t", folder + "/kdc/" + user + ".keytab", principal});
    TProcessResult result = RunProgram("/usr/bin/env", args);
    EXPECT_EQ(result.status, 0) << "kinit " << principal << ": " << result.err;
    return cache;
}

// The client keytab named here is one the lab does not create, so the Kerberos library cannot
// quietly fetch a new ticket and the cache alone decides.
std::vector<std::string> TKerberosLab::Environment(const std::string& cache) const {
    return {"KRB5_CONFIG=" + folder + "/kdc/krb5.conf", "KRB5CCNAME=" + cache,
            "KRB5_CLIENT_KTNAME=FILE:" + folder + "/no-client.keytab"};
}

// env replaces a variable's whole value, so what is already set is kept in front, parted by a
// colon: "a=1" and option "b=2" give "a=1:b=2".
std::string WithSanitizerOption(const char* variable, const std::string& option) {
    const char* options = getenv(variable);
    return std::string(variable) + "=" + (options != nullptr ? std::string(options) + ":" : "") +
           option;
}

TProcessResult TKerberosLab::Run(const std::string& cache, const std::string& program,
                                 const std::vector<std::string>& args,
                                 const std::vector<std::string>& variables) const {
    std::vector<std::string> all = Environment(cache);
    // The sanitizer build's leak check passes over what the Kerberos libraries leak.
    all.push_back(WithSanitizerOption(
        "LSAN_OPTIONS", "print_suppressions=0:suppressions=" KERBEROS_LSAN_SUPPRESSIONS));
    // For a name given twice env keeps the last value, so the caller's variables override those
    // above, LSAN_OPTIONS included. They must precede the program, as env runs the first argument
    // that is not an assignment.
    all.insert(all.end(), variables.begin(), variables.end());
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/env", all);
}
