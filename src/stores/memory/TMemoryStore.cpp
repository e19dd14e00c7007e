#include "TMemoryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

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
    if (ldifPath.empty()) {
        return 0;
    }
    if (TNWCode code = LoadLdif(ldifPath, tree, source)) {
        return code;
    }
    journal = std::make_unique<TJournal>(JournalPathFor(ldifPath));
    return journal->Replay(tree);
}

TNWCode TMemoryStore::Find(const TDottedName& name, TDottedName& canonical, bool& container) {
    // A name already canonical is its own canonical name.
    TMemoryEntry* entry = Known(name);
    if (entry != nullptr) {
        canonical = name;
    } else if (TNWCode code = tree.Find(name, entry)) {
        return code;
    } else {
        canonical = tree.NameOf(entry);
    }
    container = entry->IsContainer();
    found = entry;
    return 0;
}

TMemoryEntry* TMemoryStore::Known(const TDottedName& name) const {
    return found != nullptr && !found->removed && TMemoryTree::HasPlainName(found, name) ? found
                                                                                         : nullptr;
}

namespace {

// Whether tree.Find gives `entry` for the components of `name` from `from` on, told from the
// entry alone: each of them of one value, and typed or of a value no sibling shares, so that
// it names its level alone. False where the entry cannot tell; tree.Find answers then.
bool NamesAlone(const TDottedName& name, size_t from, const TMemoryEntry* entry,
                const TMemoryEntry* root) {
    for (size_t at = from; at < name.size(); ++at, entry = entry->parent) {
        const TRdn& rdn = name[at];
        if (entry == root || !rdn.more.empty() || !entry->more.empty() ||
            (rdn.type.empty() ? entry->sharesValue : *entry->type != rdn.type) ||
            !SameTextAscii(entry->value, rdn.value)) {
            return false;
        }
    }
    return entry == root;
}

}  // namespace

TNWCode TMemoryStore::FindEntry(const TDottedName& name, TMemoryEntry*& entry) {
    entry = Known(name);
    if (entry == nullptr) {
        // Only the last level is looked up when the rest names the container of the entry
        // found before.
        bool inFoundParent = !name.empty() && foundParent != nullptr && !foundParent->removed &&
                             NamesAlone(name, 1, foundParent, tree.Root());
        if (TNWCode code = inFoundParent ? tree.FindChildOf(foundParent, name[0], entry)
                                         : tree.Find(name, entry)) {
            return code;
        }
    }
    found = entry;
    foundParent = entry != tree.Root() ? entry->parent : nullptr;
    return 0;
}

TNWCode TMemoryStore::FindNamed(const TDottedName& name, TMemoryEntry*& entry) {
    entry = Known(name);
    return entry != nullptr ? 0 : tree.Find(name, entry);
}

TNWCode TMemoryStore::ListChildren(const TDottedName& container, TIterationHandle position,
                                   const TAcceptObject& accept, TIterationHandle& next) {
    next = kNoIteration;
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = FindNamed(container, entry)) {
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

// By its mark when the tree still holds the entry read; otherwise by its name, found now when
// the name is the caller's, and kept only where the entry cannot give it back.
TNWCode TMemoryStore::SendRemoval(const TRemovalRequest& request) {
    if (request.mark != 0 && SendMarked(request.mark, request.keepEntry, request.ticket)) {
        return 0;
    }
    if (request.name == nullptr) {
        return kErrNoSuchEntry;
    }
    const TDottedName& name = *request.name;
    if (!request.find) {
        sent.push_back(TSentRemoval{name, request.keepEntry, request.ticket, Known(name)});
        return 0;
    }
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = FindEntry(name, entry)) {
        return code;
    }
    SendFound(entry, request.keepEntry, request.ticket);
    return 0;
}

namespace {

// Whether the entry's name has one value at every level, so that the entry alone gives it
// back, removed or not: only the parts after the first go when an entry is removed.
bool PlainNamed(const TMemoryEntry* entry) {
    for (; entry->parent != nullptr; entry = entry->parent) {
        if (!entry->more.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

void TMemoryStore::SendFound(TMemoryEntry* entry, bool keepEntry, uint64_t ticket) {
    if (PlainNamed(entry)) {
        sent.push_back(TSentRemoval{{}, keepEntry, ticket, entry});
    } else {
        sent.push_back(TSentRemoval{tree.NameOf(entry), keepEntry, ticket, nullptr});
    }
}

// An entry is never taken out of the arena and never named anew, so one still in the tree
// is the object its name found when it was read.
bool TMemoryStore::SendMarked(uint64_t mark, bool keepEntry, uint64_t ticket) {
    while (!marked.empty() && marked.front().first < mark) {
        marked.pop_front();
    }
    if (marked.empty() || marked.front().first != mark) {
        return false;
    }
    TMemoryEntry* entry = marked.front().second;
    marked.pop_front();
    if (entry->removed) {
        return false;
    }
    SendFound(entry, keepEntry, ticket);
    return true;
}

const TDottedName& TMemoryStore::SentName(const TSentRemoval& removal) {
    if (!removal.name.empty() || removal.entry == nullptr) {
        return removal.name;
    }
    // Filled in place: the strings of the last name are reused.
    tree.NameOf(removal.entry, entryName);
    return entryName;
}

int TMemoryStore::TakeAnswer(TRemovalAnswer& answer, int /*waitMilliseconds*/) {
    MakeSent();
    if (answered.empty()) {
        return -1;
    }
    answer = std::move(answered.front());
    answered.pop_front();
    return 1;
}

void TMemoryStore::MakeSent() {
    for (size_t first = 0; first < sent.size();) {
        first = MakeBatch(sent, first, answered);
    }
    sent.clear();
}

// The tree takes what others appended before a batch's first read, and again once a
// batch's time has gone by, so that what is read is the entry as it is.
bool TMemoryStore::CatchUpDue(std::chrono::steady_clock::time_point now) const {
    return journal &&
           (!caughtUp || now - caughtUpAt >= std::chrono::milliseconds(kBatchMilliseconds));
}

TNWCode TMemoryStore::CatchUpNow(std::chrono::steady_clock::time_point now) {
    if (TNWCode code = journal->CatchUp(tree)) {
        return code;
    }
    caughtUp = true;
    caughtUpAt = now;
    return 0;
}

TNWCode TMemoryStore::ReadEntryRecord(const TDottedName& name, std::string& entry, uint64_t* mark) {
    entry.clear();
    if (mark != nullptr) {
        *mark = 0;
    }
    TMemoryEntry* target = nullptr;
    if (TNWCode code = FindEntry(name, target)) {
        return code;
    }
    // Only a catch-up changes the tree between the two: without one the entry found is the
    // one its canonical name finds.
    auto now = std::chrono::steady_clock::now();
    TNWCode code = 0;
    if (!CatchUpDue(now)) {
        code = ReadFromEntry(*target, entry);
    } else {
        TDottedName canonical = tree.NameOf(target);
        if ((code = CatchUpNow(now)) != 0) {
            return code;
        }
        code = ReadFromTree(canonical, entry, target);
    }
    if (code == 0 && mark != nullptr) {
        *mark = Mark(target);
    }
    return code;
}

uint64_t TMemoryStore::Mark(TMemoryEntry* entry) {
    if (marked.size() == kMarksKept) {
        marked.pop_front();
    }
    marked.emplace_back(++lastMark, entry);
    return lastMark;
}

TNWCode TMemoryStore::ReadFromTree(const TDottedName& name, std::string& text,
                                   TMemoryEntry*& entry) {
    entry = nullptr;
    if (TNWCode code = FindNamed(name, entry)) {
        return code;
    }
    return ReadFromEntry(*entry, text);
}

TNWCode TMemoryStore::ReadFromEntry(TMemoryEntry& entry, std::string& text) {
    if (&entry == tree.Root()) {
        return kErrNoAccess;
    }
    if (TNWCode code = EntryText(entry, text)) {
        return code;
    }
    entry.recordRead = true;
    return 0;
}

TNWCode TMemoryStore::CheckRemoval(const TSentRemoval& removal, std::string* entryText,
                                   TMemoryEntry*& entry) {
    // An entry still in the tree keeps the name it had when it was sent.
    entry = removal.entry != nullptr && !removal.entry->removed ? removal.entry : nullptr;
    if (entry == nullptr) {
        if (TNWCode code = tree.Find(SentName(removal), entry)) {
            return code;  // another process may have removed it
        }
    }
    if (entry->inBatch) {
        return kErrNoSuchEntry;  // sent twice
    }
    if (entry == tree.Root()) {
        return kErrNoAccess;
    }
    if (entry->HasChildren()) {
        return kErrContainerNotEmpty;
    }
    // An entry whose record was not handed out, one another process added back since, is
    // read before anything changes: one that cannot be is not removed.
    if (entryText != nullptr && !entry->recordRead) {
        return EntryText(*entry, *entryText);
    }
    return 0;
}

void TMemoryStore::AddRemovalRecord(const TSentRemoval& removal, const TMemoryEntry* entry) {
    // Sent by an entry of one value at each level (PlainNamed): its parent's DN is that of the
    // siblings before it, mostly.
    if (entry != removal.entry || !removal.name.empty() || !entry->more.empty()) {
        TJournal::AddRemovalRecord(entry == removal.entry ? SentName(removal) : tree.NameOf(entry),
                                   records);
        return;
    }
    if (entry->parent != recordParent) {
        recordParent = entry->parent;
        recordParentDn.clear();
        if (recordParent != tree.Root()) {
            tree.NameOf(recordParent, entryName);
            AppendDn(entryName, recordParentDn);
        }
    }
    TJournal::AddRemovalRecord(*entry->type, entry->value, recordParentDn, records);
}

size_t TMemoryStore::MakeBatch(const std::vector<TSentRemoval>& removals, size_t first,
                               std::deque<TRemovalAnswer>& answers) {
    auto start = std::chrono::steady_clock::now();
    size_t end = std::min(removals.size(), first + kBatchRemovals);
    if (journal) {
        if (TNWCode code = journal->BeginChange(tree)) {
            for (size_t at = first; at < end; ++at) {
                answers.push_back(TRemovalAnswer{removals[at].ticket, code, {}, {}});
            }
            return end;
        }
    }
    size_t firstAnswer = answers.size();
    batchEntries.clear();
    records.clear();
    size_t at = first;
    for (; at < end; ++at) {
        // The clock is read now and then: removals that take long end the batch early.
        if ((at - first) % 64 == 63 && std::chrono::steady_clock::now() - start >=
                                           std::chrono::milliseconds(kBatchMilliseconds)) {
            break;
        }
        const TSentRemoval& removal = removals[at];
        TRemovalAnswer answer{removal.ticket, 0, {}, {}};
        TMemoryEntry* entry = nullptr;
        answer.code = CheckRemoval(removal, removal.keepEntry ? &answer.entry : nullptr, entry);
        if (answer.code == 0) {
            entry->inBatch = true;
            batchEntries.push_back(entry);
            if (journal) {
                AddRemovalRecord(removal, entry);
            }
        }
        answers.push_back(std::move(answer));
    }
    // The tree changes only once the journal holds the batch.
    TNWCode written = journal && !records.empty() ? journal->AppendRecords(records) : 0;
    for (TMemoryEntry* entry : batchEntries) {
        entry->inBatch = false;
        if (written == 0) {
            tree.Remove(entry);
        }
    }
    if (journal) {
        journal->EndChange();
    }
    for (size_t index = firstAnswer; written != 0 && index < answers.size(); ++index) {
        if (answers[index].code == 0) {
            answers[index].code = written;
            answers[index].entry.clear();
        }
    }
    caughtUp = false;
    return at;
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

bool TMemoryStore::SameLdifFile() {
    struct stat opened {};
    struct stat named {};
    const struct stat& loaded = source.loaded;
    return fstat(source.file, &opened) == 0 && lstat(ldifPath.c_str(), &named) == 0 &&
           named.st_dev == loaded.st_dev && named.st_ino == loaded.st_ino &&
           opened.st_size == loaded.st_size && opened.st_mtim.tv_sec == loaded.st_mtim.tv_sec &&
           opened.st_mtim.tv_nsec == loaded.st_mtim.tv_nsec;
}

TNWCode TMemoryStore::ReadFromLdif(const TEntryRecord& record, std::string& bytes) {
    // The records are where they were only in the file as it was loaded: checked each time
    // bytes are read from it, not for those read ahead with them.
    if (!source.Holds(record.offset, record.length) && !SameLdifFile()) {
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
    if (entry.record.length == 0) {
        // An ancestor of a suffix that no record describes: its name and class are all
        // there is.
        text = DnLine(tree.NameOf(&entry)) + "objectClass: " + *entry.baseClass + "\n";
        return 0;
    }
    // Read where it is handed out: most records are kept as they stand, when that is what
    // parsing and writing them again would give.
    TNWCode code = entry.record.inJournal ? journal->ReadRecord(entry.record, text)
                                          : ReadFromLdif(entry.record, text);
    if (code != 0) {
        text.clear();
        return code;
    }
    if (IsOwnEntryText(text)) {
        if (text.back() != '\n') {
            text += '\n';
        }
        return 0;
    }
    std::string& bytes = readBytes;
    bytes.swap(text);
    std::vector<TLdifLine>& lines = readLines;
    std::string problem =
        ParsePlainLdifRecord(bytes, lines) ? std::string() : ParseLdifRecord(bytes, lines);
    if (problem.empty()) {
        LdifEntryTextInto(lines, text);
    } else {
        text.clear();
    }
    if (text.empty()) {
        ClientReport(FormatDottedName(tree.NameOf(&entry), false) +
                     ": its record cannot be read back" +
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
    if (TNWCode code = journal->BeginChange(tree)) {
        return code;
    }
    TNWCode code = AddToTree(name, entry.baseClass, LdifEntryText(lines));
    journal->EndChange();
    return code;
}

TNWCode TMemoryStore::AddToTree(const TDottedName& name, const std::string& baseClass,
                                const std::string& entryText) {
    TMemoryEntry* existing = nullptr;
    if (tree.Find(name, existing) == 0) {
        return kErrEntryExists;
    }
    TMemoryEntry* parent = nullptr;
    if (tree.Find(TDottedName(name.begin() + 1, name.end()), parent) != 0) {
        return kErrNoSuchEntry;
    }
    TEntryRecord record;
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
    TMemoryEntry* entry = nullptr;
    if (TNWCode code = FindNamed(name, entry)) {
        return code;
    }
    return entry == tree.Root() ? kErrNoAccess : 0;
}
