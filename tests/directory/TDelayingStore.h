#pragma once
// A stand-in for a server with removals in flight, wrapped around the store a test started:
// each removal sent is held and made only when its answer is taken, the answers coming in a
// shuffled order. It notes every removal sent too early: more than the window outstanding,
// or an entry's while a removal inside it is still open.

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TDirectoryStore.h"

class TDelayingStore : public TDirectoryStore {
public:
    TDelayingStore(std::unique_ptr<TDirectoryStore> inner, uint32_t window, unsigned seed);

    TNWCode Find(const TDottedName& name, TDottedName& canonical, bool& container) override {
        return inner->Find(name, canonical, container);
    }
    TNWCode ListChildren(const TDottedName& container, TIterationHandle position,
                         const TAcceptObject& accept, TIterationHandle& next) override {
        return inner->ListChildren(container, position, accept, next);
    }
    // Marks nothing: each removal is held by its name.
    TNWCode ReadEntryRecord(const TDottedName& name, std::string& entry, uint64_t* mark) override {
        if (mark != nullptr) {
            *mark = 0;
        }
        return inner->ReadEntryRecord(name, entry, nullptr);
    }
    TNWCode AddEntry(const std::string& entry) override { return inner->AddEntry(entry); }
    TNWCode CheckRemove(const TDottedName& name) override { return inner->CheckRemove(name); }
    TNWCode CurrentUser(TDottedName& user) override { return inner->CurrentUser(user); }
    TNWCode DefaultNameContext(TDottedName& context) override {
        return inner->DefaultNameContext(context);
    }

    // As a server's, so that removals held are sent before each listing too.
    bool ListingWaits() const override { return true; }
    TNWCode SendRemoval(const TRemovalRequest& request) override;
    int TakeAnswer(TRemovalAnswer& answer, int waitMilliseconds) override;
    uint32_t RemovalWindow() const override { return window; }
    uint32_t KeptAhead() const override { return keptAhead; }

    // What KeptAhead() says: how many entries a deletion may keep synced ahead of its sends.
    uint32_t keptAhead = 0;

    // Called with the DN of each removal as it is sent, when set.
    std::function<void(const std::string& dn)> onSend;

    // What was sent too early, one line each; empty when the deletion kept to the rules.
    const std::vector<std::string>& Violations() const { return violations; }
    // The most removals that were outstanding at once.
    size_t MostInFlight() const { return mostInFlight; }

private:
    struct THeld {
        TDottedName name;
        bool keepEntry;
        uint64_t ticket;
    };

    std::unique_ptr<TDirectoryStore> inner;
    uint32_t window;
    std::mt19937 shuffle;
    std::vector<THeld> held;
    std::vector<std::string> violations;
    size_t mostInFlight = 0;
};
