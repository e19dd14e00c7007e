#pragma once
// The built-in directory: one tree loaded from an LDIF file and its journal of removals,
// held in memory. Removals persist through the journal, which other processes holding the
// same tree share.

#include <memory>
#include <optional>
#include <string>

#include "LdifLoader.h"
#include "TJournal.h"
#include "TMemoryTree.h"
#include "internal/TDirectoryStore.h"

class TMemoryStore : public TDirectoryStore {
public:
    // An empty `ldifPath` gives an empty directory. Without a user, CurrentUser fails.
    TMemoryStore(std::string ldifPath, std::optional<TDottedName> user, TDottedName defaultContext);

    // Reads the LDIF file and replays its journal: kErrStoreFailure, with the reason told through
    // ClientReport, when either cannot be used.
    TNWCode Load();

    TNWCode Find(const TDottedName& name, TDottedName& canonical, bool& container) override;
    TNWCode ListChildren(const TDottedName& container, TIterationHandle position,
                         const TAcceptObject& accept, TIterationHandle& next) override;
    TNWCode Remove(const TDottedName& name) override;
    TNWCode ReadEntryRecord(const TDottedName& name, std::string& entry) override;
    TNWCode RemoveKeepingEntry(const TDottedName& name, std::string& entry) override;
    TNWCode AddEntry(const std::string& entry) override;
    TNWCode CheckRemove(const TDottedName& name) override;
    TNWCode CurrentUser(TDottedName& name) override;
    TNWCode DefaultNameContext(TDottedName& context) override;

private:
    // `entry`, when not null, gets the removed entry's record if it is not the one
    // ReadEntryRecord read last.
    TNWCode RemoveKeeping(const TDottedName& name, std::string* entry);
    // `work` on the tree as it is now: with a journal, under its lock, once the tree has taken
    // the changes of other processes.
    template <typename TWork>
    TNWCode UnderJournalLock(TWork work) {
        if (!journal) {
            return work();
        }
        if (TNWCode code = journal->BeginChange(tree)) {
            return code;
        }
        TNWCode code = work();
        journal->EndChange();
        return code;
    }
    TNWCode RemoveFromTree(const TDottedName& name, std::string* entry);
    TNWCode ReadFromTree(const TDottedName& name, std::string& text);
    bool IsKept(const TMemoryEntry* entry) const;
    TNWCode AddToTree(const TDottedName& name, const std::string& baseClass,
                      const std::string& entryText);
    TNWCode EntryText(const TMemoryEntry& entry, std::string& text);
    TNWCode ReadFromLdif(const TEntryRecord& record, std::string& bytes);

    std::string ldifPath;
    TLdifSource source;
    bool changeReported = false;  // the LDIF file changed since it was loaded: said once
    std::optional<TDottedName> user;
    TDottedName defaultContext;
    TMemoryTree tree;
    std::unique_ptr<TJournal> journal;
    // The entry ReadEntryRecord read last, and its record: another process may remove it and
    // add it back changed before its removal here.
    const TMemoryEntry* keptEntry = nullptr;
    TEntryRecord keptRecord;
};
