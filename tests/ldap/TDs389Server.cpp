/*
 * Runs a directory server in a folder of its own through the DS389_SERVER program, whose "start"
 * leaves the server's address in the file `uri` there. Searches and additions run the ldap
 * command-line tools against that address as the root DN, with the password taken from
 * root.secret. The destructor stops the server before it removes the folder.
 */
#include "TDs389Server.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TProcessRunner.h"
#include "TSlapdServer.h"

namespace {

// A file that is missing or empty gives an empty string, not an error.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TDs389Server::TDs389Server(const std::string& suffix, const std::string& ldif) : suffix(suffix) {
    std::filesystem::create_directories(LDAP_TEST_ROOT);
    std::string pattern = LDAP_TEST_ROOT "/ds389-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a server folder");
    }
    folder = pattern;
    std::ofstream(folder + "/data.ldif") << ldif;
    TProcessResult result =
        RunProgram(DS389_SERVER, {"start", folder, suffix, folder + "/data.ldif"});
    started = result.status == 0;
    // A failed start marks the test as failed but does not throw, so callers check Started()
    // before going on.
    if (!started) {
        ADD_FAILURE() << "389 Directory Server did not start: " << result.err;
    }
    uri = ReadLine(folder + "/uri");
    // Written without a line end, because -y takes the whole file as the password.
    std::ofstream(folder + "/root.secret") << "secret";
    chmod((folder + "/root.secret").c_str(), 0600);
}

TDs389Server::~TDs389Server() {
    RunProgram(DS389_SERVER, {"stop", folder});
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> TDs389Server::Dns(const std::string& base,
                                           const std::string& scope) const {
    TProcessResult result =
        RunProgram("/usr/bin/ldapsearch",
                   {"-x", "-LLL", "-o", "ldif-wrap=no", "-H", uri, "-D", RootDn(), "-y",
                    folder + "/root.secret", "-b", base, "-s", scope, "(objectClass=*)", "1.1"});
    return SearchedDns(result.out);
}

TProcessResult TDs389Server::Add(const std::string& ldif) const {
    return RunProgram("/usr/bin/ldapadd",
                      {"-x", "-H", uri, "-D", RootDn(), "-y", folder + "/root.secret"}, ldif);
}

std::string SharedDs389Uri() {
    return ReadLine(LDAP_TEST_ROOT "/ds389-shared/uri");
}
