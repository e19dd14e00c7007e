#pragma once
// The tests that run against every kind of server the tool is tested on take the kind as
// their parameter, and start a private server of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TDs389Server.h"
#include "TSlapdServer.h"

enum class TServerKind { Slapd, Ds389 };

// Each kind, for INSTANTIATE_TEST_SUITE_P (testing::ValuesIn), and its name in the tests'
// names.
inline const std::vector<TServerKind> kEveryServerKind = {TServerKind::Slapd, TServerKind::Ds389};
std::string ServerKindName(const testing::TestParamInfo<TServerKind>& info);

// Whether the kind honours the No-Op control, which --check needs.
bool OffersNoOp(TServerKind kind);

class TLabServer {
public:
    TLabServer(TServerKind kind, const std::string& suffix, const std::string& ldif);

    bool Started() const;
    std::string Uri() const;
    std::string RootDn() const;
    std::vector<std::string> Dns(const std::string& base, const std::string& scope) const;

private:
    std::unique_ptr<TSlapdServer> slapd;
    std::unique_ptr<TDs389Server> ds389;
};
