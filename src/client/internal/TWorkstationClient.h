#pragma once
// The workstation client's state behind the operations: connections, the trees they reach
// (each behind a store), contexts and result buffers. One client per process, used from one
// thread.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "NTypes.h"
#include "TBatchBytes.h"
#include "TDirectoryStore.h"
#include "TDottedName.h"
#include "TWorkstationConfig.h"

struct TTree {
    std::string name;  // as a context reports it: trimmed
    std::unique_ptr<TDirectoryStore> store;
    TTreeFaults faults;
    bool startsAtRoot = false;  // its default name context names no container
    // Removals in flight that the exitAfterRemove fault watches, by ticket.
    std::unordered_map<uint64_t, TDottedName> exitWatch;
};

struct TConnection {
    std::string treeText;   // as the connection reports it
    TTree* tree = nullptr;  // none for a connection without a tree name
    bool primary = false;
};

struct TContext {
    TTree* tree = nullptr;
    uint32_t flags = 0;
    uint32_t key2 = 0;
    TDottedName nameContext;  // with types; empty is "[Root]"

    bool Typeless() const { return (flags & kFlagTypeless) != 0; }
};

struct TBuffer {
    explicit TBuffer(uint32_t size) : bytes(size) {}
    TBatchBytes bytes;
    int batchNumber = 0;              // of the listing that filled it, from 1
    std::vector<TNWCode> readFaults;  // per object, when the tree declares read faults
};

struct TWorkstationClient {
    bool started = false;
    bool undo = true;  // as the workstation file says
    std::vector<TConnection> connections;
    std::map<std::string, std::unique_ptr<TTree>> trees;  // by TreeKey
    std::unordered_map<TContextHandle, TContext> contexts;
    std::unordered_map<TResultBuffer, TBuffer> buffers;
    bool recordListRequests = false;
    std::vector<std::string> listRequests;
    // The full name of a read or a removal, reused: a deletion names one object for each,
    // and its strings keep their room from one to the next.
    TDottedName fullName;
};

TWorkstationClient& Client();
// Handles are never given twice in one process, so a stale handle is always refused.
uint32_t NewHandle();

// nullptr when the client has not started or the handle is not live; `code` says which.
TContext* ContextOf(TContextHandle handle, TNWCode& code);
// The context's tree, or nullptr with kErrNoSuchTree.
TTree* TreeOf(const TContext& context, TNWCode& code);

// The full name that `text` stands for through `context`: a leading dot counts from
// "[Root]", other names from the name context.
TNWCode FullName(const TContext& context, const char* text, TDottedName& name);

// Copies `text` with its NUL into `size` bytes; kErrNameTooLong when it does not fit.
TNWCode CopyText(const std::string& text, char* buffer, size_t size);
