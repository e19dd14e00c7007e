#pragma once
// A private slapd for one test or one suite, started by tests/ldap/slapd-server in a fresh
// folder under the build tree and stopped when the object goes, also when a test fails. The
// root DN is cn=Admin,SUFFIX with the password "secret".

#include <string>
#include <vector>

#include "TProcessRunner.h"

class TSlapdServer {
public:
    // `ldif` is loaded with slapadd before the server starts. `backend` is "mdb" or "ldif"
    // (which refuses the pre-read and No-Op controls). `databaseConfig` ends the database's
    // configuration (a module with its overlay, syncrepl).
    TSlapdServer(const std::string& suffix, const std::string& ldif,
                 const std::string& backend = "mdb", const std::string& databaseConfig = "");
    ~TSlapdServer();
    TSlapdServer(const TSlapdServer&) = delete;
    TSlapdServer& operator=(const TSlapdServer&) = delete;

    bool Started() const { return started; }
    std::string Uri() const { return uri; }
    std::string LdapiUri() const;
    std::string RootDn() const { return "cn=Admin," + suffix; }

    void Stop();
    void Kill();  // at once, as a crash would
    // Stops the server answering (SIGSTOP) with its connections left open, and goes on.
    void Pause();
    void Resume();
    void Restart();

    // The DNs below `base` (scope "one", "sub" or "base") as the root DN sees them, referral
    // objects as entries (ManageDsaIT); a base that is not there gives none.
    std::vector<std::string> Dns(const std::string& base, const std::string& scope) const;
    // ldapadd as the root DN.
    TProcessResult Add(const std::string& ldif) const;

private:
    std::string folder;
    std::string suffix;
    std::string uri;
    bool started = false;
};

// Where the shared certificates lie: ca.pem signs the servers' certificate, other-ca.pem
// does not.
std::string TestCertificates();

// The DNs of ldapsearch's LDIF (-LLL, unwrapped), a base64 one as its whole line.
std::vector<std::string> SearchedDns(const std::string& ldif);
