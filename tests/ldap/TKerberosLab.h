#pragma once
// A private Kerberos realm and the slapd servers that take its tickets, for one test: a KDC
// made by tests/ldap/kdc-server (realms TREEFELL.TEST and OTHER.TEST), a test CA, and slapd
// servers keyed for ldap/127.0.0.1, all in one fresh folder under the build tree and all
// stopped when the object goes, also when the test fails. The Kerberos variables go only
// into the environment of the programs started (Environment()), never into the test's own.

#include <string>
#include <vector>

#include "TProcessRunner.h"

// NAME=value for the sanitizer's options in `variable`, `option` added to those inherited.
std::string WithSanitizerOption(const char* variable, const std::string& option);

class TKerberosLab {
public:
    // The first program or module the lab needs that this machine lacks; empty when none.
    static std::string Missing();

    TKerberosLab();
    ~TKerberosLab();
    TKerberosLab(const TKerberosLab&) = delete;
    TKerberosLab& operator=(const TKerberosLab&) = delete;

    bool Started() const { return started; }
    std::string Folder() const { return folder; }
    std::string CaFile() const { return folder + "/certs/ca.pem"; }

    // A slapd loaded with `ldif` (suffix o=Lab) that maps alice@TREEFELL.TEST to
    // cn=user,o=Lab unless `mapped` is false; `settings` are further global lines. Its
    // ldap:// address, or "" (and a failure) when it does not start.
    std::string StartSlapd(const std::string& ldif, bool mapped = true,
                           const std::string& settings = "");

    // The DNs below `base` on the server at `uri`, as its root DN sees them.
    std::vector<std::string> Dns(const std::string& uri, const std::string& base,
                                 const std::string& scope) const;

    // A credential cache FOLDER/USER.cc (FOLDER/USER-LIFETIME.cc) with the ticket of "alice"
    // (TREEFELL.TEST) or "bob" (OTHER.TEST), got with kinit -k -t from the user's keytab;
    // `lifetime` as kinit -l takes it. The cache's name for KRB5CCNAME.
    std::string Kinit(const std::string& user, const std::string& lifetime = "");

    // The settings that point a program at this realm's krb5.conf and at `cache`; no client
    // keytab, so that only the cache can give credentials.
    std::vector<std::string> Environment(const std::string& cache) const;

    // `program` run with Environment(cache) and `variables` ("NAME=value") added to what it
    // inherits.
    TProcessResult Run(const std::string& cache, const std::string& program,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& variables = {}) const;

private:
    std::string folder;
    std::vector<std::string> servers;
    bool started = false;
};
