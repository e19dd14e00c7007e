// Reading and changing a context's tree, name context and flags; the forms of names.

#include <cstring>
#include <utility>

#include "D_NW.h"
#include "D_Util.h"
#include "NETWIN32.h"

namespace {

constexpr const char* kPublic = "[Public]";

// The position of the first dot that separates components; a backslash escapes the next
// character, so a dot inside a value does not count.
size_t FirstSeparatorDot(const std::string& name) {
    // In "a\.b.C" the backslash at 1 makes the loop skip the dot at 2, and the dot at 4 is
    // returned.
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] == '\\') {
            ++at;
        } else if (name[at] == '.') {
            return at;
        }
    }
    return std::string::npos;
}

}  // namespace

// For text keys only. A failed read leaves `text` empty, so a caller cannot tell it from a value
// that is empty.
void DSGetContextString(TContextHandle ctx, uint32_t key, std::string& text) {
    char buffer[kContextTextSize] = {};
    if (ClientReadContextValue(ctx, key, buffer) != 0) {
        text.clear();
        return;
    }
    // strnlen keeps the read inside the buffer even when the value fills it without a NUL.
    text =
        ReplaceStr(std::string(buffer, strnlen(buffer, kContextTextSize)), "CN=", "", true, false);
}

void DSGetTreeName(TContextHandle ctx, std::string& name) {
    DSGetContextString(ctx, kContextTreeName, name);
}

void DSGetNameContext(TContextHandle ctx, std::string& name) {
    DSGetContextString(ctx, kContextNameContext, name);
}

// Reads the flag word, changes it and writes it back, so that the other bits survive: 0x14 with
// "-" and 0x04 becomes 0x10. When the word cannot be read it starts as `bits`, so "+" then writes
// just those and "-" writes 0. Any other `op` writes the word back as it was read.
void DSModifyContextFlags(TContextHandle ctx, const std::string& op, uint32_t bits) {
    uint32_t word = 0;
    if (ClientReadContextValue(ctx, kContextFlags, &word) != 0) {
        word = bits;
    }
    if (op == "+") {
        word |= bits;
    } else if (op == "-") {
        word &= ~bits;
    }
    ClientSetContextValue(ctx, kContextFlags, &word);
}

// An empty `tree` keeps the current one, and an empty `nameContext` asks for the default. The tree
// goes first, and if setting it fails the name context is left untouched.
TNWCode DSSetTreeAndContext(TContextHandle ctx, const std::string& tree,
                            const std::string& nameContext) {
    TNWCode code = 0;
    if (!tree.empty()) {
        std::string current;
        DSGetTreeName(ctx, current);
        // Compared without regard to letter case, so naming the current tree again does not set it
        // anew.
        if (UpperAscii(tree) != UpperAscii(current)) {
            code = ClientSetContextValue(ctx, kContextTreeName, tree.c_str());
        }
    }
    if (code != 0) {
        return code;
    }
    std::string name = nameContext;
    if (name.empty()) {
        char buffer[kContextTextSize] = {};
        // An answer that succeeds but is empty counts as none, and the context then starts at
        // "[Root]".
        bool found = ClientDefaultNameContext(ctx, kContextTextSize, buffer) == 0 && buffer[0];
        name = found ? std::string(buffer, strnlen(buffer, kContextTextSize)) : kRootName;
    }
    name = DSStripLeadingDot(name);
    return ClientSetContextValue(ctx, kContextNameContext, name.c_str());
}

// The name context is reset to the default even when `tree` is already the current one.
TNWCode DSChangeCurrentTree(TContextHandle ctx, const std::string& tree) {
    return DSSetTreeAndContext(ctx, tree, "");
}

TNWCode DSChangeContext(TContextHandle ctx, const std::string& name) {
    return DSSetTreeAndContext(ctx, "", name);
}

TNWCode DSSetRootContext(TContextHandle ctx) {
    return DSChangeContext(ctx, kRootName);
}

// An exact match, letter case included: "[root]" is taken for an ordinary name.
bool DSIsRootOrPublic(const std::string& name) {
    return name == kRootName || name == kPublic;
}

namespace {

bool NeedsLeadingDot(const std::string& name) {
    return !name.empty() && name.front() != '.' && !DSIsRootOrPublic(name);
}

}  // namespace

std::string DSAddLeadingDot(const std::string& name) {
    return NeedsLeadingDot(name) ? "." + name : name;
}

// For a temporary: a name that needs no dot is moved out instead of copied.
std::string DSAddLeadingDot(std::string&& name) {
    return NeedsLeadingDot(name) ? "." + name : std::move(name);
}

// Takes off one dot at most, so "..A" becomes ".A".
std::string DSStripLeadingDot(const std::string& name) {
    return name.starts_with('.') ? name.substr(1) : name;
}

std::string DSResolveName(const std::string& current, const std::string& entry) {
    std::string name;
    DSResolveName(current, entry, name);
    return name;
}

// `name` must not be the same string as `current` or `entry`, because it is cleared before they
// are appended.
void DSResolveName(const std::string& current, const std::string& entry, std::string& name) {
    if (entry.empty() || entry == ".") {
        name = current;
        return;
    }
    if (entry == kParentEntry || entry == "..") {
        std::string above = TrimLeftChars(current, ".");
        size_t dot = FirstSeparatorDot(above);
        // One level up: "OU=Sales.O=Acme" has its first separator at 8 and gives "O=Acme", without
        // a leading dot. A name of one component, or "[Root]" itself, gives "[Root]".
        name = dot == std::string::npos ? std::string(kRootName) : above.substr(dot + 1);
        return;
    }
    // An entry that starts with a dot is already full, and below the top there is nothing to
    // append, so `current` plays no part.
    if (current.empty() || current == kRootName || entry.front() == '.') {
        name = DSAddLeadingDot(entry);
        return;
    }
    // Made in place: the walk resolves a name for every object it visits.
    name.clear();
    // The leading dot of `current` serves as the separator, and a new one goes in front: "CN=a" in
    // ".O=Acme" gives ".CN=a.O=Acme", while in "O=Acme" it gives "CN=a.O=Acme".
    if (current.front() == '.') {
        name.append(".").append(entry).append(current);
    } else {
        name.append(entry).append(".").append(current);
    }
}

// Leaves `name` empty when the user cannot be read.
void DSWhoAmI(TContextHandle ctx, std::string& name) {
    char buffer[kUserNameSize] = {};
    name = ClientCurrentUser(ctx, buffer) == 0 ? std::string(buffer, strnlen(buffer, kUserNameSize))
                                               : std::string();
}

TNWCode DSRemoveObject(TContextHandle ctx, const std::string& name) {
    return ClientRemoveObject(ctx, name.c_str());
}

TNWCode DSReadEntryRecord(TContextHandle ctx, const std::string& name, std::string& entry,
                          uint64_t* object) {
    return ClientReadEntryRecord(ctx, name.c_str(), entry, object);
}

TNWCode DSCheckRemove(TContextHandle ctx, const std::string& name) {
    return ClientCheckRemove(ctx, name.c_str());
}

TNWCode DSAddEntry(TContextHandle ctx, const std::string& entry) {
    return ClientAddEntry(ctx, entry);
}
