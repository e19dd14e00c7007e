// The error-text library: a text for every code the workstation client returns.

#include <cstdint>

#include "NTypes.h"

// One switch maps the code to its text. C linkage keeps the name unmangled, and default visibility
// keeps it exported even where the build hides symbols. The pointer returned is to a string
// literal, so it stays valid for the whole run and the caller must neither change nor free it. No
// state is kept, so calls from several threads do not disturb each other.
extern "C" __attribute__((visibility("default"))) const char* NWstrerror(int32_t code) {
    switch (code) {
        // Zero is the one value written as a number here; the other cases use constants, and two
        // constants of the same value would not compile.
        case 0:
            return "Success";
        case kErrClientNotStarted:
            return "The directory client could not start";
        case kErrNoPrimaryConnection:
            return "No primary connection";
        case kErrNoMoreConnections:
            return "No more connections";
        case kErrBadConnRef:
            return "Invalid connection reference";
        case kErrBadConnTextKind:
            return "Unknown kind of connection information";
        // For connection information only; kErrNameTooLong below has its own text for an answer
        // that does not fit.
        case kErrConnTextTooLong:
            return "Connection information does not fit the buffer";
        case kErrConnOpenRefused:
            return "The connection cannot be opened";
        case kErrNoSuchEntry:
            return "No such entry";
        case kErrNoAccess:
            return "No access";
        // Three codes speak of a container that still holds something: this one in general,
        // kErrHoldsUnlisted for objects that cannot be listed, and kErrNotEmptyUnlisted for those
        // the bound user in particular cannot list.
        case kErrContainerNotEmpty:
            return "The container is not empty";
        case kErrBadContext:
            return "Invalid context handle";
        case kErrBadBuffer:
            return "Invalid result buffer";
        case kErrBadContextKey:
            return "Invalid context key";
        case kErrBadBufferSize:
            return "Invalid result buffer size";
        case kErrNoMoreObjects:
            return "No more objects in the buffer";
        case kErrBadName:
            return "Invalid directory name";
        case kErrNoSuchTree:
            return "The tree is not connected";
        case kErrNameTooLong:
            return "The answer does not fit the buffer";
        case kErrNotStarted:
            return "The directory client has not been started";
        case kErrStoreFailure:
            return "The directory could not complete the operation";
        case kErrBadIteration:
            return "Invalid iteration handle";
        case kErrSizeLimit:
            return "The directory server's size limit cut the listing short";
        case kErrUnwilling:
            return "The directory server is unwilling to perform the operation";
        case kErrServerBusy:
            return "The directory server is busy";
        case kErrServerUnavailable:
            return "The directory server is unavailable";
        case kErrServerDown:
            return "The directory server cannot be reached";
        case kErrTimeout:
            return "The directory server did not answer in time";
        case kErrBadCredentials:
            return "The directory server refused the credentials";
        case kErrSecureLink:
            return "No protected connection to the directory server could be made";
        case kErrEntryExists:
            return "The entry already exists";
        case kErrCheckUnsupported:
            return "The directory cannot check a removal without making it";
        case kErrReadOnlyCopy:
            return "The directory server is a read-only copy that takes no changes";
        case kErrHoldsUnlisted:
            return "The container holds objects that cannot be listed";
        case kErrNotEmptyUnlisted:
            return "The container holds objects the bound user cannot list";
        // A code without a case ends here, so the result is never null; a new constant needs its
        // own case to get a more telling text.
        default:
            return "Unknown error";
    }
}
