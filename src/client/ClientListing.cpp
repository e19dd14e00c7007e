// Result buffers, listing a container batch by batch, reading the objects of a batch, and
// removing an object.

#include <unistd.h>

#include "NETWIN32.h"
#include "internal/TWorkstationClient.h"

namespace {

constexpr uint32_t kSmallestBuffer = 1024;
constexpr uint32_t kLargestBuffer = 65536;

// This does not check that the client has started. Its callers look up the context first, which
// does.
TBuffer* BufferOf(TResultBuffer handle, TNWCode& code) {
    auto& buffers = Client().buffers;
    auto found = buffers.find(handle);
    code = found == buffers.end() ? kErrBadBuffer : 0;
    return found == buffers.end() ? nullptr : &found->second;
}

TNWCode FaultFor(const std::unordered_map<std::string, TNWCode>& faults, const TDottedName& name) {
    // Leaving early spares building a key for each object when no fault is declared, the usual
    // case in a long listing.
    if (faults.empty()) {
        return 0;
    }
    auto found = faults.find(FaultKey(name));
    return found == faults.end() ? 0 : found->second;
}

// Packs the children of `container` from `position` on into the buffer, as many as fit.
TNWCode PackBatch(const TContext& context, TTree& tree, const TDottedName& container,
                  TIterationHandle position, TBuffer& buffer, TIterationHandle& next) {
    // Set when an overlong name ends the batch. It is reported only if nothing was packed before
    // that name; otherwise the objects already in the buffer go out with code 0.
    TNWCode tooLong = 0;
    TDottedName fullName = container;
    // The empty part at the front is a slot for the child's own name, so a fault lookup swaps that
    // one part and does not copy the container's parts for each object.
    fullName.insert(fullName.begin(), TRdn{});
    auto accept = [&](const TStoreObject& object) {
        TRdn rdn{std::string(object.type), std::string(object.value), object.more};
        // A typeless name that would fit a sibling too is handed out typed, so it can be used.
        std::string name = FormatRdn(rdn, context.Typeless() && !object.sharesValue);
        if (name.size() > TBatchBytes::kMaxName) {
            tooLong = kErrNameTooLong;
            return false;
        }
        if (!buffer.bytes.Add(name, object.container ? kObjectIsContainer : 0, object.baseClass)) {
            return false;
        }
        // When the tree declares such faults, each packed object adds one entry, 0 included, so
        // that an index here matches the object's index in the buffer. ClientNextObject depends on
        // that. The part may be moved away only now, after the name has been formatted from it.
        if (!tree.faults.nextObject.empty()) {
            fullName.front() = std::move(rdn);
            buffer.readFaults.push_back(FaultFor(tree.faults.nextObject, fullName));
        }
        return true;
    };
    if (TNWCode code = tree.store->ListChildren(container, position, accept, next)) {
        return code;
    }
    // An object whose name cannot be handed out stops the listing where it stands.
    return buffer.bytes.Count() == 0 ? tooLong : 0;
}

}  // namespace

TNWCode ClientAllocResultBuffer(uint32_t size, TResultBuffer* buffer) {
    if (!Client().started) {
        return kErrNotStarted;
    }
    // Both limits are themselves allowed: 1024 and 65536 pass, 1023 and 65537 are refused.
    if (size < kSmallestBuffer || size > kLargestBuffer) {
        return kErrBadBufferSize;
    }
    *buffer = NewHandle();
    Client().buffers.emplace(*buffer, TBuffer(size));
    return 0;
}

TNWCode ClientFreeResultBuffer(TResultBuffer buffer) {
    if (!Client().started) {
        return kErrNotStarted;
    }
    return Client().buffers.erase(buffer) == 1 ? 0 : kErrBadBuffer;
}

TNWCode ClientListSubordinates(TContextHandle handle, const char* container,
                               TIterationHandle* iteration, TResultBuffer bufferHandle) {
    TWorkstationClient& client = Client();
    // The request is recorded before anything is checked, so one that fails further down is in the
    // record too.
    if (client.started && client.recordListRequests) {
        client.listRequests.push_back(container != nullptr ? container : "");
    }
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    // Each lookup runs only if the one before it succeeded, so `code` holds the first failure when
    // the tree ends up as nullptr.
    TBuffer* buffer = context != nullptr ? BufferOf(bufferHandle, code) : nullptr;
    TTree* tree = buffer != nullptr ? TreeOf(*context, code) : nullptr;
    if (tree == nullptr) {
        return code;
    }
    if (iteration == nullptr || *iteration < kNoIteration) {
        return kErrBadIteration;
    }
    // The store is told with each request, not once per listing, because the flags belong to the
    // context and may have changed since the last batch.
    tree->store->UseListingsFor(TListingUse{(context->flags & kFlagDeletionWalk) != 0,
                                            (context->flags & kFlagKeepEntries) != 0});
    TDottedName name;
    TDottedName canonical;
    bool isContainer = false;
    if ((code = FullName(*context, container, name)) != 0 ||
        (code = tree->store->Find(name, canonical, isContainer)) != 0) {
        return code;
    }
    // Batches are numbered from 1 in each listing, and the number lives in the buffer. A listing
    // has to keep the same buffer from batch to batch for the count to be right.
    int batchNumber = *iteration == kNoIteration ? 1 : buffer->batchNumber + 1;
    // Objects and their faults are cleared together, as they share their indexes. This comes after
    // the name checks, so a bad name leaves the former batch readable, while a failure from here
    // on does not leave old objects behind.
    buffer->bytes.Clear();
    buffer->readFaults.clear();
    buffer->batchNumber = batchNumber;
    if ((code = FaultFor(tree->faults.list, canonical)) != 0) {
        return code;
    }
    // With 2 declared for a container, the second request returns no objects and leaves the
    // iteration handle as it was; the third counts as batch 3 and goes on from that same position.
    // A caller must therefore not take an empty batch for the end.
    auto empty = tree->faults.emptyBatch.find(FaultKey(canonical));
    if (empty != tree->faults.emptyBatch.end() && empty->second == batchNumber) {
        return 0;  // an empty batch; the handle still points at the objects that follow
    }
    // kNoIteration asks for the first batch, which for the store is position 0.
    TIterationHandle position = *iteration == kNoIteration ? 0 : *iteration;
    TIterationHandle next = kNoIteration;
    // The caller's handle moves on only after a batch was packed, so after a failure it still
    // holds the position that was asked for.
    if ((code = PackBatch(*context, *tree, canonical, position, *buffer, next)) != 0) {
        return code;
    }
    *iteration = next;
    return 0;
}

TNWCode ClientCountObjects(TContextHandle handle, TResultBuffer bufferHandle, uint32_t* count) {
    TNWCode code = 0;
    TBuffer* buffer = ContextOf(handle, code) != nullptr ? BufferOf(bufferHandle, code) : nullptr;
    if (buffer == nullptr) {
        return code;
    }
    *count = buffer->bytes.Count();
    return 0;
}

TNWCode ClientNextObject(TContextHandle handle, TResultBuffer bufferHandle, char* name,
                         uint32_t* attributeCount, TObjectInfo* info) {
    TNWCode code = 0;
    TBuffer* buffer = ContextOf(handle, code) != nullptr ? BufferOf(bufferHandle, code) : nullptr;
    if (buffer == nullptr) {
        return code;
    }
    // Taken before ReadNext moves on, since it is the index of this object's entry in readFaults.
    uint32_t index = buffer->bytes.ReadIndex();
    if ((code = buffer->bytes.ReadNext(name, *info)) != 0) {
        return code;
    }
    *attributeCount = 0;
    // The object has already been read at this point, so a declared fault uses it up and the next
    // call goes on with the one after it. Name and details are blanked so that the caller cannot
    // work with an object reported as unreadable.
    if (index < buffer->readFaults.size() && buffer->readFaults[index] != 0) {
        name[0] = '\0';
        *info = TObjectInfo{};
        return buffer->readFaults[index];
    }
    return 0;
}

namespace {

// `tree`, the context's, and the full name of its object `name`; nullptr when the name is
// none, with the code.
TTree* NamedIn(const TContext& context, TTree& tree, const char* name, TDottedName& fullName,
               TNWCode& code) {
    // An empty name stands for the name context: never an object to remove or keep.
    if (name == nullptr || name[0] == '\0') {
        code = kErrBadName;
        return nullptr;
    }
    return (code = FullName(context, name, fullName)) == 0 ? &tree : nullptr;
}

// The tree of the context and the full name of its object `name`; nullptr when there is
// none, with the code.
TTree* NamedTree(TContextHandle handle, const char* name, TDottedName& fullName, TNWCode& code) {
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    return tree != nullptr ? NamedIn(*context, *tree, name, fullName, code) : nullptr;
}

// NamedTree, and the canonical name of the object.
TTree* NamedTarget(TContextHandle handle, const char* name, TDottedName& canonical, TNWCode& code) {
    TDottedName fullName;
    bool container = false;
    TTree* tree = NamedTree(handle, name, fullName, code);
    if (tree == nullptr || (code = tree->store->Find(fullName, canonical, container)) != 0) {
        return nullptr;
    }
    return tree;
}

// NamedTarget for a removal, which also meets the workstation file's remove fault for it.
TTree* RemovalTarget(TContextHandle handle, const char* name, TDottedName& canonical,
                     TNWCode& code) {
    TTree* tree = NamedTarget(handle, name, canonical, code);
    // Faults are looked up by the canonical name, so the same fault is met whichever spelling the
    // caller used.
    if (tree == nullptr || (code = FaultFor(tree->faults.remove, canonical)) != 0) {
        return nullptr;
    }
    return tree;
}

// The workstation file's exitAfterRemove fault: the program ends the moment the removal is
// made, as one that crashed there, with nothing written after it.
void ExitIfFaulted(const TTree& tree, const TDottedName& removed) {
    if (!tree.faults.exitAfterRemove.empty()) {
        auto found = tree.faults.exitAfterRemove.find(FaultKey(removed));
        if (found != tree.faults.exitAfterRemove.end()) {
            // Unlike exit, _exit runs no destructors or atexit handlers and flushes no stdio
            // buffers, which is what makes this resemble a crash.
            _exit(found->second);
        }
    }
}

}  // namespace

TNWCode ClientRemoveObject(TContextHandle handle, const char* name) {
    TNWCode code = 0;
    TDottedName canonical;
    TTree* tree = RemovalTarget(handle, name, canonical, code);
    if (tree == nullptr || (code = tree->store->RemoveNow(canonical)) != 0) {
        return code;
    }
    // The canonical name was resolved before the removal, since afterwards the object could no
    // longer be looked up.
    ExitIfFaulted(*tree, canonical);
    return 0;
}

// Hands a removal to the store; its result is collected later through ClientTakeRemovalAnswer,
// matched by the ticket. The object is named in one of three ways, cheapest first: by its mark, by
// its full name, or, when faults are declared, by its canonical name. A code other than 0 means
// the removal was not accepted for sending.
TNWCode ClientSendRemoval(TContextHandle handle, const char* name, bool keepEntry, uint64_t ticket,
                          uint64_t object) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    if (tree == nullptr) {
        return code;
    }
    // Without faults to meet, the store finds the object itself: no canonical name is built,
    // nor the name parsed when the store still knows the object read.
    bool faultless = tree->faults.remove.empty() && tree->faults.exitAfterRemove.empty();
    if (faultless && object != 0 && name != nullptr && name[0] != '\0') {
        code = tree->store->SendRemoval(TRemovalRequest{nullptr, keepEntry, ticket, object, false});
        // This code may only mean that the store no longer knows the mark, so the name gets its
        // turn. Any other code, 0 included, is final; trying again after a 0 would send the
        // removal twice.
        if (code != kErrNoSuchEntry) {
            return code;
        }
    }
    // One name shared by the whole client, so its strings' room is reused from call to call.
    // ClientReadEntryRecord fills the same one, so its contents last only until the next such
    // call.
    TDottedName& fullName = Client().fullName;
    TTree* named = NamedIn(*context, *tree, name, fullName, code);
    if (named == nullptr) {
        return code;
    }
    if (faultless) {
        return named->store->SendRemoval(TRemovalRequest{&fullName, keepEntry, ticket, 0, true});
    }
    // Both kinds of fault are keyed by the canonical name, so here the lookup cannot be spared.
    TDottedName canonical;
    bool container = false;
    if ((code = named->store->Find(fullName, canonical, container)) != 0 ||
        (code = FaultFor(named->faults.remove, canonical)) != 0 ||
        (code = named->store->SendRemoval(TRemovalRequest{&canonical, keepEntry, ticket})) != 0) {
        return code;
    }
    if (!named->faults.exitAfterRemove.empty()) {
        // The exit must wait for the answer, because only then is the removal known to be made.
        // The name is kept under its ticket, so tickets still waiting for answers must differ.
        named->exitWatch.emplace(ticket, std::move(canonical));
    }
    return 0;
}

// Returns 1 with an answer filled in, or -1 with a code when the context or its tree is missing.
// Any other result of the store is passed on as it is, with `code` at 0 and the ticket, entry and
// message untouched.
int ClientTakeRemovalAnswer(TContextHandle handle, int waitMilliseconds, uint64_t& ticket,
                            TNWCode& code, std::string& entry, std::string& message) {
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    if (tree == nullptr) {
        return -1;
    }
    TRemovalAnswer answer;
    int taken = tree->store->TakeAnswer(answer, waitMilliseconds);
    if (taken != 1) {
        return taken;
    }
    ticket = answer.ticket;
    code = answer.code;
    entry = std::move(answer.entry);
    message = std::move(answer.message);
    auto watched = tree->exitWatch.find(ticket);
    if (watched != tree->exitWatch.end()) {
        // The name is moved out before its entry is erased. The watch ends with the answer
        // whatever the result was, but the program exits only for a removal that succeeded.
        TDottedName removed = std::move(watched->second);
        tree->exitWatch.erase(watched);
        if (code == 0) {
            ExitIfFaulted(*tree, removed);
        }
    }
    return 1;
}

uint32_t ClientRemovalWindow(TContextHandle handle) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    // Without a tree the answer is 1 rather than an error; the cause shows in the next call that
    // returns a code.
    return tree != nullptr ? tree->store->RemovalWindow() : 1;
}

bool ClientListingWaits(TContextHandle handle) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    return tree != nullptr && tree->store->ListingWaits();
}

uint32_t ClientKeptAhead(TContextHandle handle) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    return tree != nullptr ? tree->store->KeptAhead() : 0;
}

TNWCode ClientReadEntryRecord(TContextHandle handle, const char* name, std::string& entry,
                              uint64_t* object) {
    // Emptied first, so that a name that cannot be resolved does not leave an earlier record with
    // the caller.
    entry.clear();
    uint64_t mark = 0;
    TNWCode code = 0;
    TDottedName& fullName = Client().fullName;
    TTree* tree = NamedTree(handle, name, fullName, code);
    if (tree != nullptr) {
        code = tree->store->ReadEntryRecord(fullName, entry, &mark);
    }
    // The mark can be given to ClientSendRemoval to spare it the name. After a failure it is 0,
    // which that call takes as no mark. A caller that does not want it passes nullptr.
    if (object != nullptr) {
        *object = code == 0 ? mark : 0;
    }
    return code;
}

TNWCode ClientCheckRemove(TContextHandle handle, const char* name) {
    TNWCode code = 0;
    TDottedName canonical;
    // This takes the same path as ClientRemoveObject up to the store, so a check meets the
    // declared remove faults too. The exitAfterRemove fault is left out, as nothing is removed.
    TTree* tree = RemovalTarget(handle, name, canonical, code);
    return tree != nullptr ? tree->store->CheckRemove(canonical) : code;
}

TNWCode ClientAddEntry(TContextHandle handle, const std::string& entry) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    // The context serves only to pick the tree: its name context is not applied to the entry.
    return tree != nullptr ? tree->store->AddEntry(entry) : code;
}

bool ClientUndoWanted() {
    return Client().undo;
}
