#pragma once
// The started client and the main context of one treefell-cli run, set on a tree and a
// container the way the window's tree change and browsing set its own.

#include <optional>
#include <string>

#include "NTypes.h"

class TCliSession {
public:
    TCliSession() = default;
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    // Each returns false after putting its reason on standard error.
    bool Start();
    // `tree` absent: the primary connection's tree. Only a connected tree is taken.
    bool SelectTree(const std::optional<std::string>& tree);
    // `container` is a full name with its leading dot, or "[Root]".
    bool SelectContainer(const std::string& container);

    TContextHandle Context() const { return context; }

private:
    TContextHandle context = 0;
};

// Beside a failed operation's log line, what the directory server said about it.
void ReportServerMessage(TContextHandle context, const std::string& what);
