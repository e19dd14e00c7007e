/*
 * Answers lookups, listings, removals and additions from a tree held in memory, and keeps the
 * changes by appending them to a journal beside the LDIF file. Load has to come first, since it
 * fills the tree and sets up the journal. Removals, additions and reads of a record run between
 * the journal's BeginChange and EndChange, while lookups and listings take the tree as it stands.
 * An entry's text is not held in memory: it is read back from the LDIF file or the journal by the
 * offset and length kept with the entry.
 */
#include "TMemoryStore.h"

#include <sys/stat.h>

#include "ClientReport.h"
#include "ldif/LdapDn.h"
#include "ldif/LdifEntry.h"
#include "ldif/LdifEntryText.h"

TMemoryStore::TMemoryStore(std::string ldifPath, std::optional<TDottedName> user,
                           TDottedName defaultContext)
    : ldifPath(std::move(ldifPath)),
      user(std::move(user)),
      defaultContext(std::move(defaultContext)) {}

TNWCode TMemoryStore::Load() {
    // Without a path the tree is just its root and `journal` stays null, which UnderJournalLock,
    // RemoveFromTree and AddEntry test for.
    if (ldifPath.empty()) {
        return 0;
    }
    if (TNWCode code = LoadLdif(ldifPath, tree, source)) {
        return code;
    }
    // Replayed only after the LDIF file is loaded, as the journal's records change the tree which
    // that file gives.
    journal = std::make_unique<TJournal>(JournalPathFor(ldifPath));
    return journal->Replay(tree);
}

TNWCode TMemoryStore::Find(const TDottedName& name, TDottedName& canonical, bool& container) {
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(name, entry)) {
        return code;
    }
    // Rebuilt from the entries found, so a name given without types comes back with them.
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
            // The refused child's own position, so that the next call offers it again. With slots
            // 0, 1 and 2, of which 1 was removed, refusing the last child gives 2; resuming there
            // is exact because a removal empties a slot without moving the others.
            next = static_cast<TIterationHandle>(child.position);
            return 0;
        }
    }
    return 0;
}

TNWCode TMemoryStore::Remove(const TDottedName& name) {
    return RemoveKeeping(name, nullptr);
}

TNWCode TMemoryStore::ReadEntryRecord(const TDottedName& name, std::string& entry) {
    entry.clear();
    // Under the lock, as a removal, so that the record read is the one of the tree as it is
    // now.
    return UnderJournalLock([&] { return ReadFromTree(name, entry); });
}

TNWCode TMemoryStore::ReadFromTree(const TDottedName& name, std::string& text) {
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(name, entry)) {
        return code;
    }
    if (entry == tree.Root()) {
        return kErrNoAccess;
    }
    if (TNWCode code = EntryText(*entry, text)) {
        return code;
    }
    // Noted only once the text has been read, so a failed read leaves the entry noted before.
    // RemoveFromTree can then spare a second read of this one.
    keptEntry = entry;
    keptRecord = entry->record;
    return 0;
}

// The pointer alone would not do: once another process's removal is taken in, a new entry may get
// the freed one's address. The place of its record tells the two apart. keptEntry is compared and
// not followed, since the entry it points to may be gone.
bool TMemoryStore::IsKept(const TMemoryEntry* entry) const {
    return entry == keptEntry && entry->record.offset == keptRecord.offset &&
           entry->record.length == keptRecord.length &&
           entry->record.inJournal == keptRecord.inJournal;
}

TNWCode TMemoryStore::RemoveKeepingEntry(const TDottedName& name, std::string& entry) {
    entry.clear();
    return RemoveKeeping(name, &entry);
}

TNWCode TMemoryStore::RemoveKeeping(const TDottedName& name, std::string* entry) {
    // An object another process removed is no such entry here.
    return UnderJournalLock([&] { return RemoveFromTree(name, entry); });
}

// The checks and the reading of the text come before the journal is written, and the journal
// before the tree, so a failure at any step leaves the entry in the tree. For the entry that
// ReadEntryRecord gave last, `entryText` is left as it came, which is empty from
// RemoveKeepingEntry.
TNWCode TMemoryStore::RemoveFromTree(const TDottedName& name, std::string* entryText) {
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
    // An entry that is not the one read last is read before anything changes: one that cannot
    // be is not removed.
    if (entryText != nullptr && !IsKept(entry)) {
        if (TNWCode code = EntryText(*entry, *entryText)) {
            return code;
        }
    }
    if (journal) {
        if (TNWCode code = journal->AppendRemoval(tree.NameOf(entry))) {
            return code;
        }
    }
    // Forgotten before the tree frees the entry.
    if (entry == keptEntry) {
        keptEntry = nullptr;
    }
    tree.Remove(entry);
    return 0;
}

TNWCode TMemoryStore::CurrentUser(TDottedName& name) {
    bool container = false;
    if (!user) {
        return kErrNoSuchEntry;
    }
    // Looked up at each call, so a user whose entry has since been removed gives an error.
    return Find(*user, name, container);
}

TNWCode TMemoryStore::DefaultNameContext(TDottedName& context) {
    bool container = false;
    return Find(defaultContext, context, container);
}

TNWCode TMemoryStore::ReadFromLdif(const TEntryRecord& record, std::string& bytes) {
    // The records are where they were only in the file as it was loaded.
    struct stat opened {};
    struct stat named {};
    const struct stat& loaded = source.loaded;
    // Two looks are needed: lstat tells whether the path still names the file that was loaded,
    // fstat whether the open file was written to. A new file renamed over the path leaves the open
    // one's size and time alone but has another inode; lines appended in place keep the inode but
    // change the size.
    bool same = fstat(source.file, &opened) == 0 && lstat(ldifPath.c_str(), &named) == 0 &&
                named.st_dev == loaded.st_dev && named.st_ino == loaded.st_ino &&
                opened.st_size == loaded.st_size &&
                opened.st_mtim.tv_sec == loaded.st_mtim.tv_sec &&
                opened.st_mtim.tv_nsec == loaded.st_mtim.tv_nsec;
    if (!same) {
        if (!changeReported) {
            ClientReport(ldifPath +
                         ": was changed since it was loaded; entries read from it are not "
                         "removed for an undo file until the client starts again");
            changeReported = true;
        }
        return kErrStoreFailure;
    }
    std::string problem;
    if (!source.ReadBack(record.offset, record.length, bytes, problem)) {
        ClientReport(ldifPath + ": a record cannot be read back: " + problem);
        return kErrStoreFailure;
    }
    return 0;
}

TNWCode TMemoryStore::EntryText(const TMemoryEntry& entry, std::string& text) {
    TDottedName name = tree.NameOf(&entry);
    if (entry.record.length == 0) {
        // An ancestor of a suffix that no record describes: its name and class are all
        // there is.
        text = DnLine(name) + "objectClass: " + *entry.baseClass + "\n";
        return 0;
    }
    std::string bytes;
    TNWCode code = entry.record.inJournal ? journal->ReadRecord(entry.record, bytes)
                                          : ReadFromLdif(entry.record, bytes);
    if (code != 0) {
        return code;
    }
    std::vector<TLdifLine> lines;
    // ParseLdifRecord is the fallback for bytes the plain parser declines; the string it returns
    // is the reason for a failure, empty on success.
    std::string problem =
        ParsePlainLdifRecord(bytes, lines) ? std::string() : ParseLdifRecord(bytes, lines);
    text = problem.empty() ? LdifEntryText(lines) : std::string();
    if (text.empty()) {
        ClientReport(FormatDottedName(name, false) + ": its record cannot be read back" +
                     (problem.empty() ? std::string() : ": " + problem));
        return kErrStoreFailure;
    }
    return 0;
}

TNWCode TMemoryStore::AddEntry(const std::string& entryText) {
    std::string record = entryText;
    std::vector<TLdifLine> lines;
    std::string problem = ParseLdifRecord(record, lines);
    TLdifEntry entry;
    TDottedName name;
    if (problem.empty()) {
        entry = ReadLdifEntry(lines, false);
        problem = !entry.problem.empty() ? entry.problem
                  : entry.dn.empty()     ? "the record is empty"
                                         : LdifEntryName(entry, name);
    }
    if (!problem.empty()) {
        ClientReport("an entry to add: " + problem);
        return kErrBadName;
    }
    // A tree without an LDIF file has no journal to keep the entry in.
    if (!journal) {
        return kErrNoAccess;
    }
    // The text was parsed and named before this, so one that cannot be used never takes the lock.
    if (TNWCode code = journal->BeginChange(tree)) {
        return code;
    }
    // The journal gets text made anew from the parsed lines, not the caller's own bytes. EndChange
    // follows whether or not the addition worked.
    TNWCode code = AddToTree(name, entry.baseClass, LdifEntryText(lines));
    journal->EndChange();
    return code;
}

TNWCode TMemoryStore::AddToTree(const TDottedName& name, const std::string& baseClass,
                                const std::string& entryText) {
    TMemoryEntry* existing = nullptr;
    // An empty name ends here too, since it finds the root, so begin() + 1 and name[0] below have
    // an RDN to work on.
    if (tree.Find(name, existing) == 0) {
        return kErrEntryExists;
    }
    TMemoryEntry* parent = nullptr;
    // The parent is the name without its first RDN; for a name of one RDN that is the empty name,
    // which finds the root.
    if (tree.Find(TDottedName(name.begin() + 1, name.end()), parent) != 0) {
        return kErrNoSuchEntry;
    }
    TEntryRecord record;
    // Written before the tree changes, so a failure here leaves the tree as it was. `record` is
    // filled in for EntryText to find the text later.
    if (TNWCode code = journal->AppendAddition(entryText, record)) {
        return code;
    }
    TMemoryEntry* added = tree.Add(parent, name[0], baseClass);
    added->record = record;
    return 0;
}

// What a removal would meet, as the tree stands: an entry that is not there, or the tree's
// top. A container that still holds objects counts as allowed.
TNWCode TMemoryStore::CheckRemove(const TDottedName& name) {
    // Takes no lock and reads no journal, so Remove may still meet changes of other processes that
    // this does not see.
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = tree.Find(name, entry)) {
        return code;
    }
    return entry == tree.Root() ? kErrNoAccess : 0;
}
