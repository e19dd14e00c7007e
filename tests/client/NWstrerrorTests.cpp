// The error-text library as the directory layer loads it: by absolute path, with dlopen.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NTypes.h"

namespace {

using TStrError = const char* (*)(int32_t);

// Loads the error-text library at run time, looks its function up by name and calls it through a
// plain pointer. The listed codes must each give a distinct, non-empty text, and codes outside the
// list must give the fallback text. The pointer is usable only while the library stays open, so
// dlclose comes last.
TEST(NWstrerrorTest, EveryClientCodeHasItsOwnTextAndOthersAreUnknown) {
    void* library = dlopen(NWERR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto strError = reinterpret_cast<TStrError>(dlsym(library, "NWstrerror"));
    ASSERT_NE(strError, nullptr);
    // A code left out of this list is not checked, so a new one has to be added here by hand.
    const TNWCode codes[] = {
        kErrClientNotStarted,  kErrNoPrimaryConnection, kErrNoMoreConnections, kErrBadConnRef,
        kErrBadConnTextKind,   kErrConnTextTooLong,     kErrConnOpenRefused,   kErrNoSuchEntry,
        kErrNoAccess,          kErrContainerNotEmpty,   kErrBadContext,        kErrBadBuffer,
        kErrBadContextKey,     kErrBadBufferSize,       kErrNoMoreObjects,     kErrBadName,
        kErrNoSuchTree,        kErrNameTooLong,         kErrNotStarted,        kErrStoreFailure,
        kErrBadIteration,      kErrSizeLimit,           kErrUnwilling,         kErrServerBusy,
        kErrServerUnavailable, kErrServerDown,          kErrTimeout,           kErrBadCredentials,
        kErrSecureLink,        kErrEntryExists,         kErrCheckUnsupported,  kErrReadOnlyCopy,
        kErrHoldsUnlisted,     kErrNotEmptyUnlisted};
    std::set<std::string> texts;
    for (TNWCode code : codes) {
        std::string text = strError(code);
        EXPECT_NE(text, "Unknown error") << code;
        EXPECT_FALSE(text.empty()) << code;
        texts.insert(text);
    }
    // The set drops repeats: were two of the 34 codes to share a text, it would hold 33.
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_STREQ(strError(kErrNoSuchEntry), "No such entry");
    for (TNWCode code : {5, -1, 0x8800, -300, -328}) {
        EXPECT_STREQ(strError(code), "Unknown error") << code;
    }
    dlclose(library);
}

}  // namespace
