#include "TMemoryTree.h"

#include "DirectoryClasses.h"

namespace {

// Children of `parent` that `rdn` fits: at most two are looked for, since two already mean
// the name is ambiguous.
int FindChild(TMemoryEntry* parent, const TRdn& rdn, TMemoryEntry*& found) {
    found = nullptr;
    if (!parent->children) {
        return 0;
    }
    int matches = 0;
    auto [first, last] = parent->children->byValue.equal_range(LowerAscii(rdn.value));
    for (auto it = first; it != last && matches < 2; ++it) {
        if (rdn.type.empty() || *it->second->type == rdn.type) {
            found = it->second;
            ++matches;
        }
    }
    return matches;
}

}  // namespace

TMemoryTree::TMemoryTree() {
    root.containerClass = true;
}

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

TMemoryEntry* TMemoryTree::Add(TMemoryEntry* parent, const std::string& type,
                               const std::string& value, const std::string& baseClass) {
    TMemoryEntry* existing = nullptr;
    if (FindChild(parent, TRdn{type, value}, existing) != 0) {
        return nullptr;
    }
    if (!parent->children) {
        parent->children = std::make_unique<TMemoryChildren>();
    }
    parent->containerClass = true;
    TMemoryChildren& children = *parent->children;
    auto entry = std::make_unique<TMemoryEntry>();
    entry->type = &*sharedTexts.insert(type).first;
    entry->value = value;
    entry->baseClass = &*sharedTexts.insert(baseClass).first;
    entry->parent = parent;
    entry->position = children.nextPosition++;
    entry->containerClass = IsContainerClass(baseClass);
    TMemoryEntry* added = entry.get();
    children.byValue.emplace(LowerAscii(value), added);
    children.byPosition.emplace_hint(children.byPosition.end(), added->position, std::move(entry));
    return added;
}

void TMemoryTree::Remove(TMemoryEntry* entry) {
    TMemoryChildren& siblings = *entry->parent->children;
    auto [first, last] = siblings.byValue.equal_range(LowerAscii(entry->value));
    for (auto it = first; it != last; ++it) {
        if (it->second == entry) {
            siblings.byValue.erase(it);
            break;
        }
    }
    siblings.byPosition.erase(entry->position);
}

TDottedName TMemoryTree::NameOf(const TMemoryEntry* entry) const {
    TDottedName name;
    for (; entry != &root; entry = entry->parent) {
        name.push_back(TRdn{*entry->type, entry->value});
    }
    return name;
}

bool TMemoryTree::SharesValue(const TMemoryEntry& entry) {
    return entry.parent->children->byValue.count(LowerAscii(entry.value)) > 1;
}
