/*
 * Keeps a directory tree in memory and resolves names one level at a time, from the root down. A
 * lookup hashes the value of a name part, probes the parent's value table and then checks the
 * type; two fits fail just as none does. Add and Remove keep that table, the position list, the
 * live count and the shared-value marks in step, so the order of their steps matters. A removed
 * entry is emptied and marked rather than freed, and its position is not handed out again.
 */
#include "TMemoryTree.h"

#include <algorithm>

#include "DirectoryClasses.h"

namespace {

TRdn RdnOf(const TMemoryEntry& entry) {
    return TRdn{*entry.type, std::string(entry.value), entry.more};
}

uint32_t HashBytes(std::string_view text, bool lower) {
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (char c : text) {
        hash =
            (hash ^ static_cast<unsigned char>(lower ? LowerAsciiChar(c) : c)) * 1099511628211ULL;
    }
    // Folds the high half into the low one, since HomeOf uses only the lowest bits of the result.
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The hash of RdnValueKey(rdn), made without the key for a name of one part.
uint32_t ValueHash(const TRdn& rdn) {
    return rdn.more.empty() ? HashBytes(rdn.value, true) : HashBytes(RdnValueKey(rdn), false);
}

// RdnValueKey(RdnOf(entry)) == RdnValueKey(rdn), without the keys for names of one part.
bool SameValueKey(const TMemoryEntry& entry, const TRdn& rdn) {
    return entry.more.empty() && rdn.more.empty() ? SameTextAscii(entry.value, rdn.value)
                                                  : RdnValueKey(RdnOf(entry)) == RdnValueKey(rdn);
}

size_t HomeOf(uint32_t hash, const TChildSlots& slots) {
    // The mask stands in for a remainder and needs a power-of-two size: with 8 slots, hash 13
    // lands in 13 & 7 = 5.
    return hash & (slots.size() - 1);
}

void Place(TChildSlots& slots, TMemoryEntry* entry) {
    size_t at = HomeOf(entry->valueHash, slots);
    // Ends only because Index leaves at least half of the slots empty.
    while (slots[at] != nullptr) {
        at = (at + 1) & (slots.size() - 1);
    }
    slots[at] = entry;
}

void Index(TMemoryChildren& children, TMemoryEntry* entry) {
    // `live` does not count `entry` yet, hence the + 1. The first child makes 8 slots; the fifth
    // finds live = 4, and 5 * 2 > 8 doubles them to 16.
    if ((static_cast<size_t>(children.live) + 1) * 2 > children.byValue.size()) {
        TChildSlots old(std::max<size_t>(8, children.byValue.size() * 2), nullptr,
                        children.byValue.get_allocator());
        old.swap(children.byValue);
        // A home slot depends on the table's size, so each child is placed anew rather than copied
        // across.
        for (TMemoryEntry* child : old) {
            if (child != nullptr) {
                Place(children.byValue, child);
            }
        }
    }
    Place(children.byValue, entry);
}

// Takes `entry` out, moving back the children probed past it so that none is cut off from
// its home slot.
void Unindex(TMemoryChildren& children, const TMemoryEntry* entry) {
    TChildSlots& slots = children.byValue;
    size_t mask = slots.size() - 1;
    size_t hole = HomeOf(entry->valueHash, slots);
    // The entry must be in the table, as nothing else ends this search.
    while (slots[hole] != entry) {
        hole = (hole + 1) & mask;
    }
    slots[hole] = nullptr;
    for (size_t at = (hole + 1) & mask; slots[at] != nullptr; at = (at + 1) & mask) {
        size_t home = HomeOf(slots[at]->valueHash, slots);
        // A child may stay if its home lies after the hole, up to its own slot, counted round the
        // end of the table. With 8 slots, the hole at 6 and a child at 1: home 7 stays, while home
        // 5 would be probed through the hole, so that child moves to 6 and the hole becomes 1.
        bool reachable = hole <= at ? hole < home && home <= at : hole < home || home <= at;
        if (!reachable) {
            slots[hole] = slots[at];
            slots[at] = nullptr;
            hole = at;
        }
    }
}

// Calls `visit` with each child of `children` whose RdnValueKey is `rdn`'s, hashed `hash`,
// until it returns false.
template <typename TVisit>
void ForEachSameValue(const TMemoryChildren& children, uint32_t hash, const TRdn& rdn,
                      TVisit visit) {
    const TChildSlots& slots = children.byValue;
    if (slots.empty()) {
        return;
    }
    // The first empty slot ends the search, which is why Unindex closes the gap it makes. `visit`
    // must not change the table.
    for (size_t at = HomeOf(hash, slots); slots[at] != nullptr;
         at = (at + 1) & (slots.size() - 1)) {
        if (slots[at]->valueHash == hash && SameValueKey(*slots[at], rdn) && !visit(slots[at])) {
            return;
        }
    }
}

// Children of `parent` that `rdn` fits: at most two are looked for, since two already mean
// the name is ambiguous.
int FindChild(TMemoryEntry* parent, const TRdn& rdn, uint32_t hash, TMemoryEntry*& found) {
    found = nullptr;
    if (!parent->children) {
        return 0;
    }
    int matches = 0;
    ForEachSameValue(*parent->children, hash, rdn, [&](TMemoryEntry* child) {
        // A name given without a type fits any type, so one value held under two types gives two
        // matches. Types are compared exactly, so `rdn.type` must already be in upper case.
        if (child->more.empty() && rdn.more.empty() ? rdn.type.empty() || *child->type == rdn.type
                                                    : RdnFits(rdn, RdnOf(*child))) {
            found = child;
            ++matches;
        }
        return matches < 2;
    });
    return matches;
}

}  // namespace

bool IsParentName(const TDottedName& parent, const TDottedName& name) {
    // Names run from the leaf up, so skipping one component leaves the parent's name. The
    // four-iterator form also compares lengths, and an empty `parent` matches a name of one
    // component.
    return !name.empty() && std::equal(parent.begin(), parent.end(), name.begin() + 1, name.end());
}

TMemoryTree::TMemoryTree() {
    root.containerClass = true;
}

const std::string* TMemoryTree::Shared(const std::string& text, const std::string*& last) {
    if (last == nullptr || *last != text) {
        auto known = sharedTexts.find(text);
        // Elements of an unordered_set keep their address when it grows, so entries can hold these
        // pointers. Equal texts share one address, which lets types and classes be compared by
        // pointer.
        last = known != sharedTexts.end() ? &*known : &*sharedTexts.insert(text).first;
    }
    return last;
}

TNWCode TMemoryTree::Find(const TDottedName& name, TMemoryEntry*& entry) {
    entry = &root;
    // The last component lies just under the root, so the walk goes backwards. An empty name gives
    // the root, and a failure leaves `entry` null.
    for (auto rdn = name.rbegin(); rdn != name.rend(); ++rdn) {
        if (FindChildOf(entry, *rdn, entry) != 0) {
            return kErrNoSuchEntry;
        }
    }
    return 0;
}

TNWCode TMemoryTree::FindChildOf(TMemoryEntry* parent, const TRdn& rdn, TMemoryEntry*& entry) {
    TMemoryEntry* child = nullptr;
    // The result goes to a local first, so an ambiguous name does not leave one of its two matches
    // in `entry`.
    if (FindChild(parent, rdn, ValueHash(rdn), child) != 1) {
        entry = nullptr;
        return kErrNoSuchEntry;
    }
    entry = child;
    return 0;
}

TMemoryEntry* TMemoryTree::Add(TMemoryEntry* parent, const TRdn& rdn,
                               const std::string& baseClass) {
    uint32_t hash = ValueHash(rdn);
    TMemoryEntry* existing = nullptr;
    // Two matches refuse the addition as one does; this must come before anything is allocated or
    // marked.
    if (FindChild(parent, rdn, hash, existing) != 0) {
        return nullptr;
    }
    if (!parent->children) {
        parent->children = std::make_unique<TMemoryChildren>(tables);
    }
    parent->containerClass = true;
    TMemoryChildren& children = *parent->children;
    TMemoryEntry* entry = entries.New();
    entry->type = Shared(rdn.type, lastType);
    entry->value = values.Keep(rdn.value);
    entry->more = rdn.more;
    const std::string* classBefore = lastClass;
    entry->baseClass = Shared(baseClass, lastClass);
    // A changed pointer means a changed class, so IsContainerClass runs once for a run of siblings
    // of one class.
    if (lastClass != classBefore) {
        lastClassIsContainer = IsContainerClass(baseClass);
    }
    entry->parent = parent;
    // Removed children keep their slots, so the size is a position no sibling has ever had. It
    // must be read before the push_back below.
    entry->position = static_cast<uint32_t>(children.byPosition.size());
    entry->valueHash = hash;
    entry->containerClass = lastClassIsContainer;
    // Must come before `live` is raised, since Index adds the new child to the count itself.
    Index(children, entry);
    // Kept up to date here, so that a listing need not look for such siblings.
    ForEachSameValue(children, hash, rdn, [&](TMemoryEntry* same) {
        // The entry is already in the table, so the search meets it too.
        if (same != entry) {
            same->sharesValue = true;
            entry->sharesValue = true;
        }
        return true;
    });
    children.byPosition.push_back(entry);
    ++children.live;
    return entry;
}

void TMemoryTree::Remove(TMemoryEntry* entry) {
    TMemoryChildren& siblings = *entry->parent->children;
    // Done first, so that the search below sees only the siblings that stay.
    Unindex(siblings, entry);
    if (entry->sharesValue) {
        TMemoryEntry* left = nullptr;
        int count = 0;
        TRdn rdn = RdnOf(*entry);
        ForEachSameValue(siblings, entry->valueHash, rdn, [&](TMemoryEntry* same) {
            left = same;
            return ++count < 2;
        });
        // With three siblings of one value, removing one leaves two that still share it, and their
        // marks stand. Only a last one left loses its mark.
        if (count == 1) {
            left->sharesValue = false;
        }
    }
    --siblings.live;
    siblings.byPosition[entry->position] = nullptr;
    // What the entry held goes now; its place in the arena stays until the tree goes.
    entry->children.reset();
    entry->more.clear();
    entry->removed = true;
}

bool TMemoryTree::HasPlainName(const TMemoryEntry* entry, const TDottedName& name) {
    for (const TRdn& rdn : name) {
        // A null parent here means the name has more components than the entry has levels; the
        // check after the loop catches a name with fewer.
        if (entry->parent == nullptr || !rdn.more.empty() || !entry->more.empty() ||
            *entry->type != rdn.type || entry->value != rdn.value) {
            return false;
        }
        entry = entry->parent;
    }
    return entry->parent == nullptr;
}

TDottedName TMemoryTree::NameOf(const TMemoryEntry* entry) const {
    TDottedName name;
    NameOf(entry, name);
    return name;
}

void TMemoryTree::NameOf(const TMemoryEntry* entry, TDottedName& name) const {
    size_t depth = 0;
    // The depth is counted first so that resize keeps the strings already in `name`. The entry
    // must belong to this tree, as the climb ends only at its root; the root itself gives an empty
    // name.
    for (const TMemoryEntry* above = entry; above != &root; above = above->parent) {
        ++depth;
    }
    name.resize(depth);
    for (TRdn& rdn : name) {
        rdn.type.assign(*entry->type);
        rdn.value.assign(entry->value);
        rdn.more = entry->more;
        entry = entry->parent;
    }
}
