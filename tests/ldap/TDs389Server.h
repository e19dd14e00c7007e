#pragma once
// A private 389 Directory Server for one test or one suite, started by tests/ldap/ds389-server
// in a fresh folder and stopped when the object goes, also when a test fails. The root DN is
// cn=Admin,SUFFIX with the password "secret"; cn=user,SUFFIX has the rights it has on the
// slapd test servers.

#include <string>
#include <vector>

#include "TProcessRunner.h"

class TDs389Server {
public:
    // `ldif` is added by the root DN once the server answers.
    TDs389Server(const std::string& suffix, const std::string& ldif);
    ~TDs389Server();
    TDs389Server(const TDs389Server&) = delete;
    TDs389Server& operator=(const TDs389Server&) = delete;

    bool Started() const { return started; }
    std::string Uri() const { return uri; }
    std::string RootDn() const { return "cn=Admin," + suffix; }

    // The DNs below `base` (scope "one", "sub" or "base") as the root DN sees them.
    std::vector<std::string> Dns(const std::string& base, const std::string& scope) const;
    // ldapadd as the root DN.
    TProcessResult Add(const std::string& ldif) const;

private:
    std::string folder;
    std::string suffix;
    std::string uri;
    bool started = false;
};

// The address of the 389 Directory Server the test fixture started.
std::string SharedDs389Uri();
