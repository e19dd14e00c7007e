/*
 * Drives a slapd through a control script, with one folder per server as the meeting point: the
 * constructor writes the data there and calls the script, and the address and process ID are read
 * back from files in it. Searches and adds run the LDAP client programs as the root DN. The
 * destructor stops the server before it deletes the folder.
 */
#include "TSlapdServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Empty when the file cannot be read, which Pause and Resume take to mean that there is no process
// to signal.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

TProcessResult Script(const std::vector<std::string>& args) {
    return RunProgram(SLAPD_SERVER, args);
}

}  // namespace

std::vector<std::string> SearchedDns(const std::string& ldif) {
    std::vector<std::string> dns;
    std::istringstream lines(ldif);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("dn: ", 0) == 0) {
            dns.push_back(line.substr(4));
        } else if (line.rfind("dn:: ", 0) == 0) {
            dns.push_back(line);
        }
    }
    return dns;
}

std::string TestCertificates() {
    return LDAP_TEST_ROOT "/certs";
}

TSlapdServer::TSlapdServer(const std::string& suffix, const std::string& ldif,
                           const std::string& backend, const std::string& databaseConfig)
    : suffix(suffix) {
    std::filesystem::create_directories(LDAP_TEST_ROOT);
    std::string pattern = LDAP_TEST_ROOT "/server-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a server folder");
    }
    folder = pattern;
    // The temporary stream is closed at the end of the statement, so the data is written out
    // before the script runs.
    std::ofstream(folder + "/data.ldif") << ldif;
    if (!databaseConfig.empty()) {
        std::ofstream(folder + "/database.conf") << databaseConfig;
    }
    TProcessResult result =
        Script({"start", folder, TestCertificates(), suffix, folder + "/data.ldif", backend});
    started = result.status == 0;
    if (!started) {
        // Marks the test as failed but does not end it, so a caller still has to ask Started().
        ADD_FAILURE() << "slapd did not start: " << result.err;
    }
    uri = ReadLine(folder + "/uri");
    // No newline follows the password, because -y takes the whole file as the password.
    std::ofstream(folder + "/root.secret") << "secret";
    chmod((folder + "/root.secret").c_str(), 0600);
}

TSlapdServer::~TSlapdServer() {
    Stop();
    std::error_code ignored;
    // The error_code form reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(folder, ignored);
}

std::string TSlapdServer::LdapiUri() const {
    return ReadLine(folder + "/ldapi-uri");
}

void TSlapdServer::Stop() {
    // A paused process would not handle a request to end until continued; SIGCONT leaves a running
    // one as it is.
    Resume();
    Script({"stop", folder});
}

void TSlapdServer::Pause() {
    std::string pid = ReadLine(folder + "/slapd.pid");
    if (!pid.empty()) {
        kill(std::stoi(pid), SIGSTOP);
    }
}

void TSlapdServer::Resume() {
    std::string pid = ReadLine(folder + "/slapd.pid");
    if (!pid.empty()) {
        kill(std::stoi(pid), SIGCONT);
    }
}

void TSlapdServer::Kill() {
    Script({"kill", folder});
}

void TSlapdServer::Restart() {
    Script({"restart", folder});
}

std::vector<std::string> TSlapdServer::Dns(const std::string& base,
                                           const std::string& scope) const {
    // "1.1" asks for no attributes, and ldif-wrap=no keeps a long DN on the one line that
    // SearchedDns reads.
    TProcessResult result =
        RunProgram("/usr/bin/ldapsearch",
                   {"-x", "-LLL", "-M", "-o", "ldif-wrap=no", "-H", uri, "-D", RootDn(), "-y",
                    folder + "/root.secret", "-b", base, "-s", scope, "(objectClass=*)", "1.1"});
    return SearchedDns(result.out);
}

TProcessResult TSlapdServer::Add(const std::string& ldif) const {
    return RunProgram("/usr/bin/ldapadd",
                      {"-x", "-H", uri, "-D", RootDn(), "-y", folder + "/root.secret"}, ldif);
}
