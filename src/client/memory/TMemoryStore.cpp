#include "TMemoryStore.h"

#include "LdifLoader.h"

TMemoryStore::TMemoryStore(std::string ldifPath, std::optional<TDottedName> user,
                           TDottedName defaultContext)
    : ldifPath(std::move(ldifPath)),
      user(std::move(user)),
      defaultContext(std::move(defaultContext)) {}

TNWCode TMemoryStore::Load() {
    if (ldifPath.empty()) {
        return 0;
    }
    if (TNWCode code = LoadLdif(ldifPath, tree)) {
        return code;
    }
    journal = std::make_unique<TJournal>(JournalPathFor(ldifPath));
    return journal->Replay(tree);
}

TNWCode TMemoryStore::Find(const TDottedName& name, TDottedName& canonical, bool& container) {
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(name, entry)) {
        return code;
    }
    canonical = tree.NameOf(entry);
    container = entry->IsContainer();
    return 0;
}

TNWCode TMemoryStore::ListChildren(const TDottedName& container, TIterationHandle position,
                                   const TAcceptObject& accept, TIterationHandle& next) {
    next = kNoIteration;
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(container, entry)) {
        return code;
    }
    if (!entry->children) {
        return 0;
    }
    const auto& children = entry->children->byPosition;
    for (size_t at = static_cast<size_t>(position); at < children.size(); ++at) {
        if (!children[at]) {
            continue;  // removed
        }
        const TMemoryEntry& child = *children[at];
        if (!accept(TStoreObject{*child.type, child.value, *child.baseClass, child.IsContainer(),
                                 child.sharesValue, child.more})) {
            next = static_cast<TIterationHandle>(child.position);
            return 0;
        }
    }
    return 0;
}

TNWCode TMemoryStore::Remove(const TDottedName& name) {
    if (!journal) {
        return RemoveFromTree(name);
    }
    // Under the journal's lock, the tree first takes the removals of other processes, so an
    // object one of them removed is no such entry here.
    if (TNWCode code = journal->BeginChange(tree)) {
        return code;
    }
    TNWCode code = RemoveFromTree(name);
    journal->EndChange();
    return code;
}

TNWCode TMemoryStore::RemoveFromTree(const TDottedName& name) {
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(name, entry)) {
        return code;
    }
    if (entry == tree.Root()) {
        return kErrNoAccess;
    }
    if (entry->HasChildren()) {
        return kErrContainerNotEmpty;
    }
    if (journal) {
        if (TNWCode code = journal->AppendRemoval(tree.NameOf(entry))) {
            return code;
        }
    }
    tree.Remove(entry);
    return 0;
}

TNWCode TMemoryStore::CurrentUser(TDottedName& name) {
    bool container = false;
    if (!user) {
        return kErrNoSuchEntry;
    }
    return Find(*user, name, container);
}

TNWCode TMemoryStore::DefaultNameContext(TDottedName& context) {
    bool container = false;
    return Find(defaultContext, context, container);
}

// Not yet built for this store: each answers that it cannot.
TNWCode TMemoryStore::RemoveKeepingEntry(const TDottedName&, std::string& entry) {
    entry.clear();
    return kErrCheckUnsupported;
}

TNWCode TMemoryStore::AddEntry(const std::string&) {
    return kErrCheckUnsupported;
}

TNWCode TMemoryStore::CheckRemove(const TDottedName&) {
    return kErrCheckUnsupported;
}
