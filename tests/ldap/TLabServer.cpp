/*
 * Puts one interface over two kinds of private directory server. The constructor fills exactly one
 * of the two pointers, by kind, and every later call goes to slapd when that pointer is set and to
 * ds389 otherwise, so neither branch meets a null pointer.
 */
#include "TLabServer.h"

std::string ServerKindName(const testing::TestParamInfo<TServerKind>& info) {
    return info.param == TServerKind::Slapd ? "slapd" : "ds389";
}

bool OffersNoOp(TServerKind kind) {
    return kind == TServerKind::Slapd;
}

TLabServer::TLabServer(TServerKind kind, const std::string& suffix, const std::string& ldif) {
    if (kind == TServerKind::Slapd) {
        slapd = std::make_unique<TSlapdServer>(suffix, ldif);
    } else {
        ds389 = std::make_unique<TDs389Server>(suffix, ldif);
    }
}

bool TLabServer::Started() const {
    return slapd ? slapd->Started() : ds389->Started();
}

std::string TLabServer::Uri() const {
    return slapd ? slapd->Uri() : ds389->Uri();
}

std::string TLabServer::RootDn() const {
    return slapd ? slapd->RootDn() : ds389->RootDn();
}

std::vector<std::string> TLabServer::Dns(const std::string& base, const std::string& scope) const {
    return slapd ? slapd->Dns(base, scope) : ds389->Dns(base, scope);
}
