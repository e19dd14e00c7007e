/*
 * Queues each removal in `held` when it is sent and, when an answer is asked for, picks one at
 * random and has the wrapped store carry it out, so its result becomes the answer's code. A send
 * that breaks a rule is noted and still queued, so the deletion under test runs on and the test
 * reads the violations afterwards.
 */
#include "TDelayingStore.h"

#include "ldif/LdapDn.h"

namespace {

// Whether `name` lies below `container` (both canonical, most specific part first).
bool Below(const TDottedName& name, const TDottedName& container) {
    // A container is not below itself. This also keeps the index below from going under zero.
    if (name.size() <= container.size()) {
        return false;
    }
    // Compares from the root end: for x.A.Acme in A.Acme first Acme, then A.
    for (size_t i = 1; i <= container.size(); ++i) {
        const TRdn& part = name[name.size() - i];
        const TRdn& other = container[container.size() - i];
        if (part.type != other.type || part.value != other.value) {
            return false;
        }
    }
    return true;
}

}  // namespace

TDelayingStore::TDelayingStore(std::unique_ptr<TDirectoryStore> inner, uint32_t window,
                               unsigned seed)
    : inner(std::move(inner)), window(window), shuffle(seed) {}

TNWCode TDelayingStore::SendRemoval(const TRemovalRequest& request) {
    if (request.name == nullptr) {
        return kErrNoSuchEntry;
    }
    // Held by the canonical name, as a server would be sent it.
    TDottedName name = *request.name;
    if (request.find) {
        bool container = false;
        if (TNWCode code = inner->Find(*request.name, name, container)) {
            return code;
        }
    }
    if (held.size() >= window) {
        violations.push_back(FormatDottedName(name, false) + " sent past the window");
    }
    for (const THeld& open : held) {
        if (Below(open.name, name)) {
            violations.push_back(FormatDottedName(name, false) + " sent before " +
                                 FormatDottedName(open.name, false) + " was answered");
        }
    }
    if (onSend) {
        onSend(DottedNameToDn(name));
    }
    held.push_back(THeld{std::move(name), request.keepEntry, request.ticket});
    mostInFlight = std::max(mostInFlight, held.size());
    return 0;
}

int TDelayingStore::TakeAnswer(TRemovalAnswer& answer, int /*waitMilliseconds*/) {
    if (held.empty()) {
        return -1;
    }
    // Both bounds are inclusive; the empty case has returned already, so size() - 1 cannot wrap
    // round.
    size_t pick = std::uniform_int_distribution<size_t>(0, held.size() - 1)(shuffle);
    THeld removal = std::move(held[pick]);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
    answer = TRemovalAnswer{removal.ticket, 0, {}, {}};
    answer.code = inner->RemoveNow(removal.name, removal.keepEntry ? &answer.entry : nullptr);
    return 1;
}
