/*
 * Holds the directory's entries as a tree in which each parent owns its children twice indexed: by
 * position for listings and by value for lookups. Find walks down from the root through FindChild,
 * Add and Remove keep both indexes and the sharesValue marks in step, and NameOf walks back up
 * through the parents. Names run from the entry towards the root.
 */
#include "TMemoryTree.h"

#include <iterator>

#include "internal/DirectoryClasses.h"

namespace {

TRdn RdnOf(const TMemoryEntry& entry) {
    return TRdn{*entry.type, entry.value, entry.more};
}

// Children of `parent` that `rdn` fits: at most two are looked for, since two already mean
// the name is ambiguous.
int FindChild(TMemoryEntry* parent, const TRdn& rdn, TMemoryEntry*& found) {
    // After two matches `found` is merely the second of them, so it is of use only when the result
    // is 1.
    found = nullptr;
    if (!parent->children) {
        return 0;
    }
    int matches = 0;
    auto [first, last] = parent->children->byValue.equal_range(RdnValueKey(rdn));
    for (auto it = first; it != last && matches < 2; ++it) {
        // The key has already matched the value, so for RDNs of one part only the type is left to
        // compare, and a missing type fits any. With siblings cn=Sales and ou=Sales, plain Sales
        // counts 2 and ou=Sales counts 1.
        if (it->second->more.empty() && rdn.more.empty()
                ? rdn.type.empty() || *it->second->type == rdn.type
                : RdnFits(rdn, RdnOf(*it->second))) {
            found = it->second;
            ++matches;
        }
    }
    return matches;
}

}  // namespace

TMemoryTree::TMemoryTree() {
    // The root does not pass through Add, which marks the other containers.
    root.containerClass = true;
}

// Starts at the name's last RDN, the one nearest the root. An empty name gives the root; an
// ambiguous step fails like a missing one, with `entry` null.
TNWCode TMemoryTree::Find(const TDottedName& name, TMemoryEntry*& entry) {
    entry = &root;
    for (auto rdn = name.rbegin(); rdn != name.rend(); ++rdn) {
        TMemoryEntry* child = nullptr;
        if (FindChild(entry, *rdn, child) != 1) {
            entry = nullptr;
            return kErrNoSuchEntry;
        }
        entry = child;
    }
    return 0;
}

TMemoryEntry* TMemoryTree::Add(TMemoryEntry* parent, const TRdn& rdn,
                               const std::string& baseClass) {
    TMemoryEntry* existing = nullptr;
    if (FindChild(parent, rdn, existing) != 0) {
        return nullptr;
    }
    if (!parent->children) {
        parent->children = std::make_unique<TMemoryChildren>();
    }
    // A parent counts as a container from its first child on, whatever its class.
    parent->containerClass = true;
    TMemoryChildren& children = *parent->children;
    auto entry = std::make_unique<TMemoryEntry>();
    // Entries point at one shared copy of each type and class, so the texts in sharedTexts must
    // stay at their addresses.
    entry->type = &*sharedTexts.insert(rdn.type).first;
    entry->value = rdn.value;
    entry->more = rdn.more;
    entry->baseClass = &*sharedTexts.insert(baseClass).first;
    entry->parent = parent;
    // The index of the slot filled below. Slots are not reused, so it holds for the entry's life.
    entry->position = static_cast<uint32_t>(children.byPosition.size());
    entry->containerClass = IsContainerClass(baseClass);
    TMemoryEntry* added = entry.get();
    auto same = children.byValue.emplace(RdnValueKey(rdn), added);
    // Kept up to date here, so that a listing need not look for such siblings.
    auto [first, last] = children.byValue.equal_range(same->first);
    if (std::next(first) != last) {
        for (auto it = first; it != last; ++it) {
            it->second->sharesValue = true;
        }
    }
    children.byPosition.push_back(std::move(entry));
    ++children.live;
    return added;
}

// Frees the entry and whatever it still holds below it, so the caller's pointer is dead
// afterwards. The root must not be passed, as it is in no parent's list.
void TMemoryTree::Remove(TMemoryEntry* entry) {
    TMemoryChildren& siblings = *entry->parent->children;
    std::string key = RdnValueKey(RdnOf(*entry));
    auto [first, last] = siblings.byValue.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second == entry) {
            siblings.byValue.erase(it);
            break;
        }
    }
    if (entry->sharesValue) {
        auto [left, end] = siblings.byValue.equal_range(key);
        // Of three siblings sharing a value, the two left keep their marks; of two, the one left
        // is now alone and loses its mark.
        if (left != end && std::next(left) == end) {
            left->second->sharesValue = false;
        }
    }
    --siblings.live;
    siblings.byPosition[entry->position].reset();
}

TDottedName TMemoryTree::NameOf(const TMemoryEntry* entry) const {
    TDottedName name;
    for (; entry != &root; entry = entry->parent) {
        name.push_back(RdnOf(*entry));
    }
    return name;
}
