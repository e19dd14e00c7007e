#pragma once
// Types, sizes and codes shared by the client's operations and their callers.

#include <cstdint>

using TNWCode = int32_t;  // 0 is success; connection codes fit in 16 bits, directory errors < 0
using TConnRef = uint32_t;
using TConnHandle = uint32_t;
using TContextHandle = uint32_t;  // 0 is never a live context
using TResultBuffer = uint32_t;   // 0 is never a live buffer
using TIterationHandle = int32_t;

constexpr TIterationHandle kNoIteration = -1;  // before the first batch; no batch follows

// The name of the top of every tree, above its first component.
constexpr const char* kRootName = "[Root]";

constexpr uint32_t kResultBufferSize = 4096;
constexpr uint32_t kObjectNameSize = 256;
constexpr uint32_t kUserNameSize = 516;
constexpr uint32_t kConnTextSize = 255;
constexpr uint32_t kContextTextSize = 256;

// Connection text kinds.
constexpr uint32_t kConnTextTreeName = 4;

// Context keys: the flag word and key 2 are 32-bit words, the others NUL-terminated text.
constexpr uint32_t kContextFlags = 1;
constexpr uint32_t kContextKey2 = 2;
constexpr uint32_t kContextNameContext = 3;
constexpr uint32_t kContextTreeName = 11;

// Context flag bits.
constexpr uint32_t kFlagTypeless = 0x04;   // names without type prefixes
constexpr uint32_t kFlagCanonical = 0x10;  // canonical names
// Treefell's own: what the context's listings serve (TDirectoryStore::UseListingsFor).
constexpr uint32_t kFlagDeletionWalk = 0x10000;  // a deletion's walk through every container
constexpr uint32_t kFlagKeepEntries = 0x20000;   // each object listed goes into an undo file

// Object information flag bits.
constexpr uint32_t kObjectIsContainer = 0x04;

struct TObjectInfo {
    uint32_t flags;
    uint8_t unused[8];
    char baseClass[136];  // NUL-terminated
};
static_assert(sizeof(TObjectInfo) == 148, "object information is 148 bytes");

// Codes of the connection side (16-bit).
constexpr TNWCode kErrClientNotStarted = 0xFFFF;  // the client cannot start
constexpr TNWCode kErrNoPrimaryConnection = 0x8801;
constexpr TNWCode kErrNoMoreConnections = 0x8802;
constexpr TNWCode kErrBadConnRef = 0x8803;
constexpr TNWCode kErrBadConnTextKind = 0x8804;
constexpr TNWCode kErrConnTextTooLong = 0x8805;
constexpr TNWCode kErrConnOpenRefused = 0x8806;

// Codes of the directory side (negative 32-bit).
constexpr TNWCode kErrNoSuchEntry = -301;        // a name that maps to no object, or to several
constexpr TNWCode kErrNoAccess = -302;           // the directory refuses the operation
constexpr TNWCode kErrContainerNotEmpty = -303;  // removing a container that still holds objects
constexpr TNWCode kErrBadContext = -304;         // not a live context handle
constexpr TNWCode kErrBadBuffer = -305;          // not a live result buffer
constexpr TNWCode kErrBadContextKey = -306;
constexpr TNWCode kErrBadBufferSize = -307;
constexpr TNWCode kErrNoMoreObjects = -308;  // the buffer's objects are all read
constexpr TNWCode kErrBadName = -309;        // a name that cannot be parsed
constexpr TNWCode kErrNoSuchTree = -310;     // the context's tree is not connected
constexpr TNWCode kErrNameTooLong = -311;    // an answer that does not fit the caller's buffer
constexpr TNWCode kErrNotStarted = -312;     // an operation before the client started
constexpr TNWCode kErrStoreFailure = -313;   // the store could not complete (journal write)
constexpr TNWCode kErrBadIteration = -314;   // an iteration handle that is no position

// Codes of a directory server's answers.
constexpr TNWCode kErrSizeLimit = -315;          // the server cut a listing short
constexpr TNWCode kErrUnwilling = -316;          // the server is unwilling to perform
constexpr TNWCode kErrServerBusy = -317;         // the server is busy
constexpr TNWCode kErrServerUnavailable = -318;  // the server is unavailable
constexpr TNWCode kErrServerDown = -319;         // the server cannot be reached
constexpr TNWCode kErrTimeout = -320;            // the server did not answer in time
constexpr TNWCode kErrBadCredentials = -321;     // the server refused the bind
constexpr TNWCode kErrSecureLink = -322;         // no protected link (TLS) to the server
constexpr TNWCode kErrEntryExists = -323;        // adding an entry that is there already
constexpr TNWCode kErrCheckUnsupported = -324;   // a removal cannot be checked without doing it
constexpr TNWCode kErrReadOnlyCopy = -325;       // the server refers every change to another
constexpr TNWCode kErrHoldsUnlisted = -326;      // the server counts children a listing lacks
constexpr TNWCode kErrNotEmptyUnlisted = -327;   // not empty, with every child listed removed
