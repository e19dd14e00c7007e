#pragma once
// The objects of one tree held in memory. Each container keeps its children twice: by
// position (the order they were added, for listing from a position) and by lower-case value
// (RdnValueKey, for finding a child by name), so every step costs O(1) or a hash lookup.
// Entries and their values live in the tree's arena, a few large blocks, since loading a
// file of a million entries was mostly spent allocating them one by one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "NTypes.h"
#include "TDottedName.h"
#include "TMemoryArena.h"

struct TMemoryEntry;

// Where an entry's LDIF record lies: in the tree's LDIF file, or in its journal for an entry
// added since. No length: an entry no record describes.
struct TEntryRecord {
    int64_t offset = 0;
    uint32_t length = 0;
    bool inJournal = false;
};

// A container's tables of its children, in the tree's TTablePool.
using TChildSlots = std::vector<TMemoryEntry*, TTableAllocator<TMemoryEntry*>>;

struct TMemoryChildren {
    explicit TMemoryChildren(TTablePool& pool)
        : byPosition(TTableAllocator<TMemoryEntry*>(pool)),
          byValue(TTableAllocator<TMemoryEntry*>(pool)) {}

    // Indexed by position; a removed child leaves an empty slot, so that the positions that
    // listings went on from still stand. A slot costs less than a node of an ordered map.
    TChildSlots byPosition;
    uint32_t live = 0;  // the slots not empty
    // The live children by the hash of their RdnValueKey: open addressing, probed in turn, a
    // power of two in size and at most half full. No node per child, as a hash map has.
    TChildSlots byValue;
};

// The parts after the first of a multi-valued name. Most names have none: an entry holds a
// pointer to them rather than a vector, which a million entries would each carry empty.
class TMoreParts {
public:
    TMoreParts& operator=(const std::vector<TAva>& given) {
        parts = given.empty() ? nullptr : std::make_unique<std::vector<TAva>>(given);
        return *this;
    }
    void clear() { parts.reset(); }
    bool empty() const { return !parts; }
    operator const std::vector<TAva>&() const { return parts ? *parts : kNone; }

private:
    static inline const std::vector<TAva> kNone;
    std::unique_ptr<std::vector<TAva>> parts;
};

struct TMemoryEntry {
    const std::string* type = nullptr;  // upper case, shared by the tree
    std::string_view value;             // in the tree's arena
    TMoreParts more;
    const std::string* baseClass = nullptr;  // shared by the tree
    TMemoryEntry* parent = nullptr;
    uint32_t position = 0;
    uint32_t valueHash = 0;  // of RdnValueKey
    // A container's class, or an entry that has held a child. It never goes back: a
    // deletion removes the leaves of a batch, then its containers, and an entry emptied
    // between the two must still be found by the second.
    bool containerClass = false;
    bool implicit = false;     // an ancestor of a suffix that no LDIF record describes
    bool sharesValue = false;  // a sibling has the same value (letter case ignored)
    // Its record was handed out for an undo file. An entry another process removed and added
    // back is a new entry, without the mark.
    bool recordRead = false;
    bool inBatch = false;  // its removal is in the batch being made
    // Taken out of the tree. Its place in the arena stays, so a pointer kept to it can be
    // checked before it is used.
    bool removed = false;
    std::unique_ptr<TMemoryChildren> children;  // made with the first child
    TEntryRecord record;  // read back when the entry is removed for an undo file

    bool HasChildren() const { return children && children->live > 0; }
    bool IsContainer() const { return containerClass; }
};

// Whether `parent` is `name` without its first component.
bool IsParentName(const TDottedName& parent, const TDottedName& name);

class TMemoryTree {
public:
    TMemoryTree();

    TMemoryEntry* Root() { return &root; }
    // kErrNoSuchEntry when `name` fits no object or several.
    TNWCode Find(const TDottedName& name, TMemoryEntry*& entry);
    // One level of Find: the child of `parent` that `rdn` names.
    TNWCode FindChildOf(TMemoryEntry* parent, const TRdn& rdn, TMemoryEntry*& entry);
    // nullptr when the parent already holds a child of that type and value.
    TMemoryEntry* Add(TMemoryEntry* parent, const TRdn& rdn, const std::string& baseClass);
    // The entry must hold no children.
    void Remove(TMemoryEntry* entry);
    TDottedName NameOf(const TMemoryEntry* entry) const;
    // The same into `name`, whose strings are reused.
    void NameOf(const TMemoryEntry* entry, TDottedName& name) const;
    // NameOf(entry) == name, for names of one value at each level: Find(name) then gives
    // `entry` while it is in the tree, since no two siblings share a type and value.
    static bool HasPlainName(const TMemoryEntry* entry, const TDottedName& name);

private:
    // `last`: what the call before gave, which siblings in a row mostly share.
    const std::string* Shared(const std::string& text, const std::string*& last);

    // First, so that it goes last: the entries' tables are given back to it.
    TTablePool tables;
    TMemoryEntry root;
    TBlockArena<TMemoryEntry> entries{(2 << 20) / sizeof(TMemoryEntry)};  // a huge page each
    TTextStore values;
    std::unordered_set<std::string> sharedTexts;  // types and class names, stored once
    const std::string* lastType = nullptr;
    const std::string* lastClass = nullptr;
    bool lastClassIsContainer = false;  // IsContainerClass(*lastClass)
};
