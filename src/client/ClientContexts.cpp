// Directory contexts: tree, name context, flag word and key 2, and the answers that depend
// only on them (default name context, current user).

#include <algorithm>
#include <cstring>

#include "NETWIN32.h"
#include "internal/TWorkstationClient.h"

namespace {

// Gives the tree a new context starts on: the primary connection's, else the first connection's.
// With no connections it is nullptr, which TreeOf later turns into kErrNoSuchTree.
TTree* FirstTree() {
    const auto& connections = Client().connections;
    for (const TConnection& connection : connections) {
        if (connection.primary) {
            return connection.tree;
        }
    }
    return connections.empty() ? nullptr : connections.front().tree;
}

TNWCode SetTree(TContext& context, const char* text) {
    auto found = Client().trees.find(TreeKey(text));
    if (found == Client().trees.end()) {
        return kErrNoSuchTree;
    }
    // A declared fault is answered before the context is touched, so a refused change leaves the
    // old tree and name context in place.
    if (const std::optional<TNWCode>& declared = found->second->faults.changeTree) {
        return *declared;
    }
    // The name context is a place in the old tree, so moving to another tree puts it back to the
    // root. Choosing the current tree again keeps it.
    if (found->second.get() != context.tree) {
        context.tree = found->second.get();
        context.nameContext.clear();
    }
    return 0;
}

// The name context is always a full name, with or without its leading dot.
TNWCode SetNameContext(TContext& context, const char* text) {
    std::string name = text;
    if (name.empty()) {
        return kErrBadName;
    }
    // The root is held as an empty list of name parts. It needs no lookup, so it is accepted even
    // while the context has no tree.
    if (name == kRootName) {
        context.nameContext.clear();
        return 0;
    }
    TNWCode code = 0;
    TTree* tree = TreeOf(context, code);
    if (tree == nullptr) {
        return code;
    }
    TDottedName parsed;
    if (TNWCode parseCode = ParseDottedName(name[0] == '.' ? name.substr(1) : name, parsed)) {
        return parseCode;
    }
    TDottedName canonical;
    bool container = false;
    if (TNWCode findCode = tree->store->Find(parsed, canonical, container)) {
        return findCode;
    }
    if (!container) {
        return kErrNoSuchEntry;
    }
    // Reached only when the name exists and is a container, so each failure above leaves the
    // former name context as it was. What is kept is the form the store gave back, not the
    // caller's spelling.
    context.nameContext = std::move(canonical);
    return 0;
}

}  // namespace

// The code is set on every path, so a caller that gets nullptr can return the code as it stands.
TContext* ContextOf(TContextHandle handle, TNWCode& code) {
    TWorkstationClient& client = Client();
    if (!client.started) {
        code = kErrNotStarted;
        return nullptr;
    }
    auto found = client.contexts.find(handle);
    code = found == client.contexts.end() ? kErrBadContext : 0;
    return found == client.contexts.end() ? nullptr : &found->second;
}

TTree* TreeOf(const TContext& context, TNWCode& code) {
    code = context.tree == nullptr ? kErrNoSuchTree : 0;
    return context.tree;
}

namespace {

// Whether the name's typed form fits kLongestFullName. A bound that counts every byte of a
// value as escaped spares counting the escapes of the names that fit in any case.
bool FitsFullName(const TDottedName& name) {
    // Each part counts its type, 2 for the equals sign and the separator, and twice its value:
    // type CN with a 5-byte value gives 2 + 2 + 10 = 14. The exact size is worked out only when
    // this bound is over the limit.
    size_t bound = 0;
    for (const TRdn& rdn : name) {
        bound += rdn.type.size() + 2 + 2 * rdn.value.size();
        for (const TAva& part : rdn.more) {
            bound += part.type.size() + 2 + 2 * part.value.size();
        }
    }
    return bound <= kLongestFullName || FormattedSize(name, false) <= kLongestFullName;
}

}  // namespace

// Resolves a name against the context. With a name context of B.C, the text "A" becomes A.B.C and
// ".A" stays A. Empty text therefore means the name context itself, and a single dot means the
// root, as kRootName does. On a failure the contents of `name` are not to be used.
TNWCode FullName(const TContext& context, const char* text, TDottedName& name) {
    if (text == nullptr) {
        return kErrBadName;
    }
    std::string_view given = text;
    if (given == kRootName) {
        name.clear();
        return 0;
    }
    bool fromRoot = !given.empty() && given[0] == '.';
    if (fromRoot) {
        given.remove_prefix(1);
    }
    // Filled in place: a name reused from one call to the next keeps its strings' room.
    if (given.empty()) {
        name.clear();
    } else if (TNWCode code = ParseDottedName(given, name)) {
        return code;
    }
    if (!fromRoot) {
        // Parts run from the object up towards the root, so the name context goes behind the
        // name's own parts. The old size has to be taken before the resize: with 1 own part and 2
        // from the context, the size becomes 3 and the copy fills positions 1 and 2.
        size_t own = name.size();
        name.resize(own + context.nameContext.size());
        std::copy(context.nameContext.begin(), context.nameContext.end(), name.begin() + own);
    }
    // No object has a longer name, and refusing it bounds how deep a walk can go.
    return FitsFullName(name) ? 0 : kErrNameTooLong;
}

TNWCode CopyText(const std::string& text, char* buffer, size_t size) {
    // The size includes the ending zero, so a text of 8 bytes needs a buffer of 9. A text that
    // does not fit is refused whole and the buffer is left alone, since a shortened name could
    // mean another object.
    if (text.size() + 1 > size) {
        return kErrNameTooLong;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

TNWCode ClientCreateContext(TContextHandle* context) {
    if (!Client().started) {
        return kErrNotStarted;
    }
    *context = NewHandle();
    // With no connections the context is still created, with a null tree; calls that need a tree
    // then fail until one is set.
    Client().contexts.emplace(*context, TContext{FirstTree(), 0, 0, {}});
    return 0;
}

TNWCode ClientDuplicateContext(TContextHandle context, TContextHandle* copy) {
    TNWCode code = 0;
    TContext* original = ContextOf(context, code);
    if (original == nullptr) {
        return code;
    }
    // The copy is taken before the map grows, so nothing is read through `original` after the map
    // has changed.
    TContext duplicate = *original;
    *copy = NewHandle();
    Client().contexts.emplace(*copy, std::move(duplicate));
    return 0;
}

TNWCode ClientFreeContext(TContextHandle context) {
    TNWCode code = 0;
    // Asking ContextOf first tells a client that has not started apart from an unknown handle.
    if (ContextOf(context, code) == nullptr) {
        return code;
    }
    Client().contexts.erase(context);
    return 0;
}

// No size is passed in, so the caller must provide four bytes for the flags or key 2, and
// kContextTextSize bytes for the name context or the tree name.
TNWCode ClientReadContextValue(TContextHandle handle, uint32_t key, void* value) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    if (context == nullptr) {
        return code;
    }
    switch (key) {
        case kContextFlags:
            std::memcpy(value, &context->flags, sizeof(uint32_t));
            return 0;
        case kContextKey2:
            std::memcpy(value, &context->key2, sizeof(uint32_t));
            return 0;
        case kContextNameContext:
            return CopyText(FormatDottedName(context->nameContext, context->Typeless()),
                            static_cast<char*>(value), kContextTextSize);
        case kContextTreeName:
            // A context without a tree reads as an empty tree name, not as an error.
            return CopyText(context->tree != nullptr ? context->tree->name : "",
                            static_cast<char*>(value), kContextTextSize);
        default:
            return kErrBadContextKey;
    }
}

// The flags and key 2 are read as four bytes from `value` and replace the old word whole, so a
// caller that wants to add one flag has to read the word first and write it back with the bit set.
TNWCode ClientSetContextValue(TContextHandle handle, uint32_t key, const void* value) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    if (context == nullptr) {
        return code;
    }
    switch (key) {
        case kContextFlags:
            std::memcpy(&context->flags, value, sizeof(uint32_t));
            return 0;
        case kContextKey2:
            std::memcpy(&context->key2, value, sizeof(uint32_t));
            return 0;
        case kContextNameContext:
            return value == nullptr ? kErrBadName
                                    : SetNameContext(*context, static_cast<const char*>(value));
        case kContextTreeName:
            return value == nullptr ? kErrNoSuchTree
                                    : SetTree(*context, static_cast<const char*>(value));
        default:
            return kErrBadContextKey;
    }
}

namespace {

// A name the context's tree answers, in the context's name form, unless a fault is declared.
template <typename TAsk>
TNWCode AnswerName(TContextHandle handle, std::optional<TNWCode> TTreeFaults::*fault, TAsk ask,
                   char* buffer, size_t size) {
    TNWCode code = 0;
    TContext* context = ContextOf(handle, code);
    // The tree is looked up only when the context was found, so `code` keeps the first failure.
    TTree* tree = context != nullptr ? TreeOf(*context, code) : nullptr;
    if (tree == nullptr) {
        return code;
    }
    // The declared fault comes before the question, so the store is not asked at all when one is
    // set.
    if (const std::optional<TNWCode>& declared = tree->faults.*fault) {
        return *declared;
    }
    TDottedName name;
    if (TNWCode storeCode = ask(*tree, name)) {
        return storeCode;
    }
    return CopyText(FormatDottedName(name, context->Typeless()), buffer, size);
}

}  // namespace

TNWCode ClientDefaultNameContext(TContextHandle handle, uint32_t size, char* buffer) {
    return AnswerName(
        handle, &TTreeFaults::defaultContext,
        [](TTree& tree, TDottedName& name) {
            // An empty name is the root, so this setting of the tree overrides the store's own
            // default without asking it.
            if (tree.startsAtRoot) {
                name.clear();
                return TNWCode{0};
            }
            return tree.store->DefaultNameContext(name);
        },
        buffer, size);
}

// The call carries no size: `name` must have room for kUserNameSize bytes.
TNWCode ClientCurrentUser(TContextHandle handle, char* name) {
    return AnswerName(
        handle, &TTreeFaults::currentUser,
        [](TTree& tree, TDottedName& user) { return tree.store->CurrentUser(user); }, name,
        kUserNameSize);
}
