#pragma once
// What the workstation client asks of a directory, whatever holds it: the built-in memory
// store or a directory server. Names are full (from the top of the tree); a component
// without a type matches a child of any type, and a name that fits no object or several is
// kErrNoSuchEntry.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "NTypes.h"
#include "TDottedName.h"

// One child as a listing hands it out; the views stay valid during the call that gets it.
struct TStoreObject {
    std::string_view type;
    std::string_view value;
    std::string_view baseClass;
    bool container;  // once true for an object, it stays true while the object lasts
    // Another child of the same container has this value (with another type), so a name
    // without its type would fit both.
    bool sharesValue;
    const std::vector<TAva>& more;  // the parts after the first of a multi-valued name
};

using TAcceptObject = std::function<bool(const TStoreObject&)>;

// What the listings that follow serve. A deletion's walk lists, from the first position and in
// listing order, every container below the one it lists, so a store may ask for those
// listings before they are wanted; with `keepEntries` each object listed is kept in an undo
// file before it is removed, so a store may keep its record from the listing.
struct TListingUse {
    bool deletionWalk = false;
    bool keepEntries = false;
};

// One removal to send. A store that can tell which object a mark stands for sends it without
// finding it again; otherwise it goes by the name.
struct TRemovalRequest {
    // The object's name; null only with a mark, and then a mark the store no longer knows,
    // or whose object is gone, is kErrNoSuchEntry, nothing sent, for the caller to name it.
    const TDottedName* name = nullptr;
    // Keeping the entry ReadEntryRecord read just before: where the directory can tell that it
    // changed in between (a server reads it in the same operation as the removal), the answer's
    // `entry` gets it as it was removed, its true last state; otherwise that is left empty.
    bool keepEntry = false;
    uint64_t ticket = 0;  // the caller's, handed back with the answer
    uint64_t mark = 0;    // ReadEntryRecord's for the object, or 0
    // The name is as the caller wrote it, not as Find gave it: the store finds the object now,
    // and a code finding it meets comes back at once, nothing sent.
    bool find = false;
};

// What came back for a removal sent with SendRemoval.
struct TRemovalAnswer {
    uint64_t ticket = 0;
    TNWCode code = 0;
    std::string entry;    // for a removal sent keeping its entry, as TRemovalRequest says
    std::string message;  // what a server said about a failed one, as ServerMessage()
};

class TDirectoryStore {
public:
    virtual ~TDirectoryStore() = default;

    // The one object `name` stands for: `canonical` gets its name with every type filled in.
    // The empty name is the top of the tree, a container.
    virtual TNWCode Find(const TDottedName& name, TDottedName& canonical, bool& container) = 0;

    // Hands the children of `container` to `accept` in listing order, starting at
    // `position` (0 is the first), until `accept` refuses one or none is left. `next` gets
    // the position of the first child not taken, or kNoIteration when none is left. A
    // position stays valid while children before or after it are removed.
    virtual TNWCode ListChildren(const TDottedName& container, TIterationHandle position,
                                 const TAcceptObject& accept, TIterationHandle& next) = 0;

    // Says what the listings that follow serve, until it is said again.
    virtual void UseListingsFor(const TListingUse& /*use*/) {}

    // The entry `name` stands for as an LDIF record, read without changing anything: "dn: "
    // and every user attribute, each line ended by a line break, no blank line after. What an
    // undo file keeps before the entry is removed. `mark`, when not null, gets a nonzero
    // value where the store can send the removal of the object read by it (TRemovalRequest),
    // 0 otherwise.
    virtual TNWCode ReadEntryRecord(const TDottedName& name, std::string& entry,
                                    uint64_t* mark) = 0;

    // Removals in flight. SendRemoval hands the directory a removal without waiting for its
    // answer: 0 when it is on its way and TakeAnswer will hand its answer with the request's
    // ticket, otherwise the code it met at once, nothing sent. A container that still holds
    // objects is refused.
    virtual TNWCode SendRemoval(const TRemovalRequest& request) = 0;
    // The answer of one removal sent, in whatever order they come: 1 with it, 0 when none came
    // within `waitMilliseconds`, -1 when no removal is outstanding. Every removal sent gets
    // exactly one answer, the server gone or silent included.
    virtual int TakeAnswer(TRemovalAnswer& answer, int waitMilliseconds) = 0;

    // Removes the object `name` stands for and waits for it: SendRemoval and then TakeAnswer.
    // `entry`, when not null, keeps the entry as TRemovalRequest's `keepEntry` says. For a
    // caller with no other removal outstanding: their answers would be taken and dropped.
    TNWCode RemoveNow(const TDottedName& name, std::string* entry = nullptr);

    // How many removals may be outstanding at once.
    virtual uint32_t RemovalWindow() const { return 1; }
    // Whether a listing waits for a server, so that removals sent before it are made while it
    // waits.
    virtual bool ListingWaits() const { return false; }
    // How many removals a deletion with an undo file may keep synced ahead of those in
    // flight, beyond half its window, so that a sync need not wait for answers to run out.
    virtual uint32_t KeptAhead() const { return 0; }

    // Adds the entry an LDIF record describes (as ReadEntryRecord hands it out). An entry
    // that exists already is kErrEntryExists and is left as it is; a missing parent is
    // kErrNoSuchEntry.
    virtual TNWCode AddEntry(const std::string& entry) = 0;

    // Whether removing `name` would be allowed, removing nothing: 0, or the code the removal
    // would meet; kErrCheckUnsupported when the directory cannot tell without removing. A
    // container refused only because it still holds objects counts as allowed.
    virtual TNWCode CheckRemove(const TDottedName& name) = 0;

    // The full name of the user logged in to this directory.
    virtual TNWCode CurrentUser(TDottedName& user) = 0;

    // The name context a workstation starts in on this directory ("[Root]" when empty).
    virtual TNWCode DefaultNameContext(TDottedName& context) = 0;

    // What a directory server said about the last operation's failure; empty when it said
    // nothing or there is no server.
    virtual std::string ServerMessage() const { return std::string(); }
};
