// A removal made at once: one sent, and its answer waited for.

#include "TDirectoryStore.h"

TNWCode TDirectoryStore::RemoveNow(const TDottedName& name, std::string* entry) {
    constexpr uint64_t kOwnTicket = UINT64_MAX;
    constexpr int kSliceMilliseconds = 100;
    if (entry != nullptr) {
        entry->clear();
    }
    TRemovalRequest request{&name, entry != nullptr, kOwnTicket, 0, true};
    if (TNWCode code = SendRemoval(request)) {
        return code;
    }
    TRemovalAnswer answer;
    for (;;) {
        int taken = TakeAnswer(answer, kSliceMilliseconds);
        if (taken < 0) {
            return kErrStoreFailure;  // a store that lost its answer
        }
        if (taken == 1 && answer.ticket == kOwnTicket) {
            break;
        }
    }
    if (entry != nullptr) {
        *entry = std::move(answer.entry);
    }
    return answer.code;
}
