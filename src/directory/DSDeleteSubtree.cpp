// Deleting a container with everything below it: the one place that orders the removals and
// words their log lines, for the window, the command line and the benchmark. Removals are in
// flight up to the tree's window; a container's removal is sent only once every removal
// below it has been answered, and each line is written when its answer has come, in the
// order the removals were sent, so the log reads the same whatever the window. With an undo
// file, the entries kept share one sync, which comes before any of their removals is sent;
// entries synced wait their turn to be sent, so that the next sync is made while the server
// still has removals to work on, and the next entries are kept while the disk syncs.

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "ClientServerMessage.h"
#include "D_NW.h"
#include "D_Util.h"
#include "NETWIN32.h"
#include "undo/DSUndo.h"

namespace {

// How long one wait for answers lasts before pending messages are processed again.
constexpr int kAnswerSliceMilliseconds = 50;

// One removal sent, or one whose line is known at once, waiting for its line.
struct TPending {
    uint64_t ticket = 0;
    TDeleteStep step = TDeleteStep::Leaf;
    bool held = false;     // kept in the undo file, not yet synced nor sent
    bool syncing = false;  // handed to the undo file's sync, not yet known synced
    bool ready = false;    // synced in the undo file, not yet sent
    bool answered = false;
    // A level of a walk that ended on a failed call, told in its place among the lines.
    bool walkFailure = false;
    TNWCode code = 0;
    std::string label;
    std::string container;  // the walk's name of its container, shown after the label
    std::string entry;      // as kept in the undo file
    std::string message;    // what a server said about the failure
    // While held: how to send it. The walk's context of a level may be gone by then, so an
    // object of the walk is sent by its full name through the deletion's own context.
    TContextHandle context = 0;
    std::string name;
    uint64_t object = 0;  // the tree's mark of the object read, which spares it the name
    // Where its entry lies in the undo file, when it was kept: from `kept` up to `keptEnd`.
    off_t kept = -1;
    off_t keptEnd = -1;
};

struct TDeletion {
    TContextHandle top;          // the caller's context: answers come through its tree
    TContextHandle sending = 0;  // typeless, for objects of the walk held and sent by full name
    const TDeleteHooks& hooks;
    TUndoFile* undo;
    bool& stopFlag;
    void* userData;
    uint32_t flags;
    uint32_t window;
    bool listingWaits;  // removals held are sent before a listing, to be made while it waits
    TDeleteStep step = TDeleteStep::Leaf;
    uint64_t nextTicket = 1;
    size_t inFlight = 0;
    size_t held = 0;
    size_t syncing = 0;
    size_t ready = 0;
    // Where in `pending` the first removal not yet sent lies: those before it count against
    // the window. Ready ones come before held ones, in the order they were kept.
    size_t sendFrom = 0;
    // How many entries are kept before they are synced together.
    size_t holdLimit = 1;
    // Lines written, and times removals were taken out of `pending` unwritten: together they
    // say where an item looked at before is now.
    uint64_t written = 0;
    uint64_t dropped = 0;
    bool topRemoved = false;
    // A read-only copy refused a removal: its one line is written, and the entries kept for
    // removals not made are taken back out of the undo file from `cutAt` on, which is sound
    // while no entry of a removal made lies beyond it (`removedEnd`).
    bool readOnly = false;
    bool readOnlySaid = false;
    off_t cutAt = -1;
    off_t removedEnd = 0;
    // The sent and the answered behind them, at most `window`, then the kept not yet sent.
    std::deque<TPending> pending{};
    // Items written, whose strings keep their room for the next objects: no more than
    // `pending` holds at most.
    std::vector<TPending> spare{};
    std::string text{};
    std::string lastState{};
    std::string message{};
};

bool DryRun(const TDeletion& deletion) {
    return (deletion.flags & kDeleteDryRun) != 0;
}

// Whether an object of the walk's container `name` lies inside `container`, the walk's name of
// a container: the walk names each level by putting the child in front of its parent, so
// every name inside ends with it. A false match only makes a removal wait longer.
bool Inside(const std::string& name, const std::string& container) {
    if (name.size() < container.size() ||
        name.compare(name.size() - container.size(), container.size(), container) != 0) {
        return false;
    }
    return name.size() == container.size() || container.front() == '.' ||
           name[name.size() - container.size() - 1] == '.';
}

// A removal that was not made because the server takes no changes: nothing more is sent, and
// its kept entry is to leave the undo file.
void NotRemoved(TDeletion& deletion, const TPending& item) {
    deletion.stopFlag = true;
    deletion.readOnly = true;
    if (item.kept >= 0 && (deletion.cutAt < 0 || item.kept < deletion.cutAt)) {
        deletion.cutAt = item.kept;
    }
}

void WriteLine(TDeletion& deletion, const TPending& item) {
    if (item.walkFailure) {
        deletion.hooks.failure(item.container, item.code, deletion.userData);
        return;
    }
    std::string& text = deletion.text;
    bool dryRun = DryRun(deletion);
    if (item.code == kErrReadOnlyCopy) {
        // Every removal would meet it: one line for the deletion, the directory's own, which
        // names the server and where changes go.
        deletion.stopFlag = true;
        if (deletion.readOnlySaid) {
            return;
        }
        deletion.readOnlySaid = true;
        if (!item.message.empty()) {
            const std::string none;
            deletion.hooks.line(TDeleteLine{item.step, item.code, item.label, item.message, none},
                                deletion.userData);
            return;
        }
    }
    if (item.code == 0) {
        text.assign(dryRun ? "Would delete " : "Deleted ").append(item.label);
        if (item.step != TDeleteStep::Top) {
            text.append(item.container);
        }
    } else {
        text.assign(dryRun ? "Would fail " : "Error deleting ").append(item.label).append(" (");
        text.append(NWErrorText(item.code)).append(")");
    }
    if (item.step == TDeleteStep::Top) {
        deletion.topRemoved = item.code == 0;
    }
    if (!deletion.hooks.line(TDeleteLine{item.step, item.code, item.label, text, item.message},
                             deletion.userData)) {
        deletion.stopFlag = true;
    }
}

// An item for the next object, made of one written before where there is one: a deletion
// makes one per object, and its strings keep the room they had.
TPending NewItem(TDeletion& deletion) {
    TPending item;
    if (deletion.spare.empty()) {
        return item;
    }
    TPending& used = deletion.spare.back();
    for (std::string TPending::*text : {&TPending::label, &TPending::container, &TPending::entry,
                                        &TPending::message, &TPending::name}) {
        (used.*text).clear();
        std::swap(item.*text, used.*text);
    }
    deletion.spare.pop_back();
    return item;
}

// The lines of the answered removals at the head, in the order they were sent.
void WriteAnswered(TDeletion& deletion) {
    while (!deletion.pending.empty() && deletion.pending.front().answered) {
        WriteLine(deletion, deletion.pending.front());
        if (deletion.spare.size() < deletion.window + deletion.holdLimit) {
            deletion.spare.push_back(std::move(deletion.pending.front()));
        }
        deletion.pending.pop_front();
        deletion.sendFrom -= deletion.sendFrom > 0 ? 1 : 0;
        ++deletion.written;
    }
}

void SyncHeld(TDeletion& deletion);
void FinishSync(TDeletion& deletion);

// The first `count` removals whose entries the undo file's sync took are ready to be sent:
// those the sync made sure of.
void MakeReady(TDeletion& deletion, size_t count) {
    for (size_t i = deletion.sendFrom; i < deletion.pending.size() && count > 0; ++i) {
        TPending& item = deletion.pending[i];
        if (item.syncing) {
            --count;
            item.syncing = false;
            item.ready = true;
            ++deletion.ready;
        }
    }
}

// Marks one answered. A removal whose entry changed since it was kept puts its last state in
// the undo file too, after the entries held are synced, which keeps their places in the file
// as kept; one that cannot stops the deletion after this removal.
void Answered(TDeletion& deletion, uint64_t ticket, TNWCode code, std::string& message) {
    auto found =
        std::find_if(deletion.pending.begin(), deletion.pending.end(), [&](const TPending& item) {
            return item.ticket == ticket && !item.answered && !item.held && !item.syncing &&
                   !item.ready;
        });
    if (found == deletion.pending.end()) {
        return;
    }
    TPending& item = *found;
    item.answered = true;
    item.code = code;
    item.message = std::move(message);
    --deletion.inFlight;
    if (code == kErrReadOnlyCopy) {
        NotRemoved(deletion, item);
    }
    if (code == 0) {
        deletion.removedEnd = std::max(deletion.removedEnd, item.keptEnd);
    }
    bool changed = code == 0 && deletion.undo != nullptr && !deletion.lastState.empty() &&
                   deletion.lastState != item.entry;
    item.entry.clear();
    if (!changed) {
        return;
    }
    std::string label = item.label;
    if (deletion.held > 0) {
        SyncHeld(deletion);
    }
    FinishSync(deletion);
    if (deletion.undo->AppendLastState(deletion.lastState, label)) {
        deletion.removedEnd = deletion.undo->Size();
    } else {
        deletion.stopFlag = true;
    }
}

// A removal kept in the undo file and never sent: its entry is to leave the file again.
void Unsent(TDeletion& deletion, const TPending& item) {
    if (item.ready && item.kept >= 0 && (deletion.cutAt < 0 || item.kept < deletion.cutAt)) {
        deletion.cutAt = item.kept;
    }
}

// Forgets the removals kept and not sent: they get no line, and their objects are still
// there.
void DropUnsent(TDeletion& deletion) {
    if (deletion.syncing > 0) {
        // Whatever the sync made of them, their entries are in the file for removals not sent.
        size_t kept = 0;
        deletion.undo->FinishSync(kept);
        MakeReady(deletion, deletion.syncing);
        deletion.syncing = 0;
    }
    if (deletion.held == 0 && deletion.ready == 0) {
        return;
    }
    deletion.undo->DropUnsynced();
    std::erase_if(deletion.pending, [&](const TPending& item) {
        Unsent(deletion, item);
        return item.held || item.ready;
    });
    ++deletion.dropped;
    deletion.held = 0;
    deletion.ready = 0;
}

void SendOne(TDeletion& deletion, TPending& item) {
    item.ready = false;
    --deletion.ready;
    item.code = ClientSendRemoval(item.context, item.name.c_str(), true, item.ticket, item.object);
    item.answered = item.code != 0;
    if (item.answered) {
        item.message = ClientServerMessage(item.context);
    }
    if (item.code == kErrReadOnlyCopy) {
        NotRemoved(deletion, item);
    }
    deletion.inFlight += item.answered ? 0 : 1;
    item.name.clear();
}

// Sends the removals whose entries are synced, in order, until the window is full (or all of
// them, `pastWindow`). The window is refilled once it is half empty, so that a store that
// makes its removals a batch at a time is handed a batch. A read-only copy refuses the rest as
// well, and a server that cannot be reached would: they are not sent.
void SendReady(TDeletion& deletion, bool pastWindow) {
    if (!pastWindow && 2 * deletion.sendFrom > deletion.window) {
        return;
    }
    while (deletion.ready > 0 && !deletion.readOnly &&
           (pastWindow || deletion.sendFrom < deletion.window)) {
        TPending& item = deletion.pending[deletion.sendFrom++];
        if (!item.ready) {
            continue;
        }
        SendOne(deletion, item);
        if (item.code == kErrServerDown) {
            DropUnsent(deletion);
        }
    }
    WriteAnswered(deletion);
}

// Hands the entries held to the undo file's sync, once the sync before has finished: their
// removals are ready to be sent once it has. A file that takes none of them (it failed
// before) stops the deletion, and they are not sent.
void SyncHeld(TDeletion& deletion) {
    FinishSync(deletion);
    deletion.undo->StartSync();
    bool taken = deletion.undo->Syncing();
    for (size_t i = deletion.sendFrom; i < deletion.pending.size() && taken; ++i) {
        TPending& item = deletion.pending[i];
        if (item.held) {
            item.held = false;
            item.syncing = true;
            ++deletion.syncing;
        }
    }
    if (!taken) {
        if (std::erase_if(deletion.pending, [](const TPending& item) { return item.held; }) > 0) {
            ++deletion.dropped;
        }
        SendReady(deletion, true);
        deletion.stopFlag = true;
    }
    deletion.held = 0;
}

// Waits for the sync under way, which makes the removals of its entries ready to be sent.
// Those whose entries the file did not take are not sent and get no line; the file's failure
// stops the deletion once the entries it did take have had their removals sent.
void FinishSync(TDeletion& deletion) {
    if (deletion.syncing == 0) {
        return;
    }
    size_t kept = 0;
    bool synced = deletion.undo->FinishSync(kept);
    MakeReady(deletion, kept);
    if (std::erase_if(deletion.pending, [](const TPending& item) { return item.syncing; }) > 0) {
        ++deletion.dropped;
    }
    deletion.syncing = 0;
    if (!synced) {
        SendReady(deletion, true);
        deletion.stopFlag = true;
    }
}

// Keeps the server busy: sends what is ready while the window has room, takes the sync under
// way once nothing is ready and nothing is in flight or the disk is done, and syncs what is
// held once nothing is ready and the window is half empty, before it runs dry. After a stop,
// what is kept and not sent is dropped. True when it synced, with more to send.
bool Feed(TDeletion& deletion) {
    if (deletion.stopFlag) {
        DropUnsent(deletion);
        return false;
    }
    SendReady(deletion, false);
    if (deletion.ready == 0 && deletion.syncing > 0 &&
        (deletion.inFlight == 0 || deletion.undo->SyncDone())) {
        FinishSync(deletion);
        return true;
    }
    if (deletion.ready == 0 && deletion.syncing == 0 && deletion.held > 0 &&
        2 * deletion.sendFrom <= deletion.window) {
        SyncHeld(deletion);
        return true;
    }
    return false;
}

// Takes answers until `done` holds, writing lines as they become due; the desktop's pending
// messages are processed between waits. What is kept is sent before any wait.
template <typename TDone>
void TakeAnswersUntil(TDeletion& deletion, TDone done) {
    WriteAnswered(deletion);
    while (!done()) {
        if (Feed(deletion)) {
            continue;
        }
        if (deletion.inFlight == 0) {
            if (deletion.ready > 0 || deletion.held > 0 || deletion.syncing > 0) {
                continue;
            }
            break;
        }
        uint64_t ticket = 0;
        TNWCode code = 0;
        int taken = ClientTakeRemovalAnswer(deletion.top, kAnswerSliceMilliseconds, ticket, code,
                                            deletion.lastState, deletion.message);
        if (taken == 1) {
            Answered(deletion, ticket, code, deletion.message);
            WriteAnswered(deletion);
        } else if (taken == 0) {
            ProcessPendingMessages();
        } else {
            // The directory holds none of them any more: the answers are lost with it.
            for (TPending& item : deletion.pending) {
                if (!item.answered && !item.held && !item.syncing && !item.ready) {
                    item.answered = true;
                    item.code = kErrStoreFailure;
                }
            }
            deletion.inFlight = 0;
            WriteAnswered(deletion);
        }
    }
}

void TakeAllAnswers(TDeletion& deletion) {
    TakeAnswersUntil(deletion, [] { return false; });
}

// Waits until nothing sent inside `container` is unanswered. What was seen answered or
// outside stays so, so each look goes on from the first removal still open inside; unless
// removals were dropped meanwhile, which moves those after them.
void WaitForInside(TDeletion& deletion, const std::string& container) {
    uint64_t from = deletion.written;
    uint64_t dropped = deletion.dropped;
    auto clear = [&] {
        if (dropped != deletion.dropped || from < deletion.written) {
            from = deletion.written;
            dropped = deletion.dropped;
        }
        for (size_t i = from - deletion.written; i < deletion.pending.size(); ++i) {
            const TPending& item = deletion.pending[i];
            if (!item.answered && Inside(item.container, container)) {
                from = deletion.written + i;
                return false;
            }
        }
        from = deletion.written + deletion.pending.size();
        return true;
    };
    TakeAnswersUntil(deletion, clear);
}

// The entry goes into the undo file, to be synced before its removal is sent: a removal the
// program does not live to log is still kept. False when the entry could not be kept, which
// stops the deletion with nothing removed and no line. Otherwise `code` is nonzero when the
// object's line is known already: what the directory answered for the read (gone already, no
// access, a server that went away) is what its removal would meet.
bool Keep(TDeletion& deletion, TContextHandle ctx, const std::string& name, TPending& item,
          TNWCode& code) {
    TUndoFile& undo = *deletion.undo;
    code = DSReadEntryRecord(ctx, name, item.entry, &item.object);
    if (code != 0 && code != kErrStoreFailure) {
        return true;
    }
    if (code != 0) {
        undo.Unreadable(item.label, NWErrorText(code));
        deletion.stopFlag = true;
        return false;
    }
    item.kept = undo.Size();
    if (!undo.AppendUnsynced(item.entry, item.label)) {
        deletion.stopFlag = true;
        return false;
    }
    item.keptEnd = undo.Size();
    return true;
}

// Half a window of entries share a sync, or as many as the store keeps ahead of those in
// flight; a store may lower that while the deletion runs.
void HoldLimit(TDeletion& deletion) {
    deletion.holdLimit =
        std::max<size_t>({1, deletion.window / 2, ClientKeptAhead(deletion.sending)});
}

// One removal, or its plan: sent once what must come before it is answered, with its line
// to follow. `inside` is the walk's name of the object when it is a container (everything
// inside it waits to be answered first), and empty for a leaf object; the item's context and
// name name the object for as long as the deletion runs.
void Send(TDeletion& deletion, TContextHandle ctx, const std::string& name, TPending item,
          const std::string& inside) {
    if (deletion.hooks.before != nullptr &&
        !deletion.hooks.before(item.step, item.label, deletion.userData)) {
        deletion.stopFlag = true;
        return;
    }
    HoldLimit(deletion);
    if (item.step == TDeleteStep::Top) {
        TakeAllAnswers(deletion);
    } else if (!inside.empty()) {
        WaitForInside(deletion, inside);
    }
    // Lines wait in send order, so the window bounds what is sent and not yet written, and
    // the hold limit what is kept and not yet sent: the memory a deletion holds whatever
    // order the answers come in.
    size_t bound = deletion.window + (deletion.undo != nullptr ? deletion.holdLimit : 0);
    if (deletion.pending.size() >= bound) {
        TakeAnswersUntil(deletion, [&] { return deletion.pending.size() < bound; });
    }
    // A stop raised while waiting sends nothing more.
    if (deletion.stopFlag) {
        return;
    }
    TNWCode code = 0;
    if (DryRun(deletion)) {
        code = (deletion.flags & kDeleteCheck) != 0 ? DSCheckRemove(ctx, name) : 0;
    } else if (deletion.undo != nullptr && !Keep(deletion, ctx, name, item, code)) {
        return;
    }
    if (!DryRun(deletion) && code == 0) {
        item.ticket = deletion.nextTicket++;
        if (deletion.undo != nullptr) {
            item.held = true;
            ++deletion.held;
            deletion.pending.push_back(std::move(item));
            if (deletion.held >= deletion.holdLimit) {
                SyncHeld(deletion);
            }
            SendReady(deletion, false);
            return;
        }
        code = ClientSendRemoval(ctx, name.c_str(), false, item.ticket);
    }
    item.answered = DryRun(deletion) || code != 0;
    item.code = code;
    if (code != 0) {
        item.message = ClientServerMessage(ctx);
    }
    if (item.answered) {
        item.entry.clear();
    } else {
        ++deletion.inFlight;
    }
    deletion.pending.push_back(std::move(item));
    WriteAnswered(deletion);
}

// The undo file holds only what was removed: the entries a read-only copy kept from being
// removed are cut off, when all of them lie after every entry removed. A copy that took some
// removals and refused others sent before them leaves them there, and says so.
void TakeBackUnremoved(TDeletion& deletion) {
    if (deletion.removedEnd > deletion.cutAt) {
        deletion.undo->HoldsUnremoved();
        return;
    }
    deletion.undo->CutBack(deletion.cutAt);
}

void RemovingVisitor(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& deletion = *static_cast<TDeletion*>(userData);
    bool isContainer = (rec.objectInfo.flags & kObjectIsContainer) != 0;
    // The leaf objects' walk is about to list this container: what is kept is sent first, as
    // far as the window allows, so that a server has removals to work on while it lists.
    if (isContainer && deletion.step == TDeleteStep::Leaf && deletion.listingWaits) {
        while (Feed(deletion)) {
        }
    }
    if (deletion.stopFlag || isContainer != (deletion.step == TDeleteStep::Container)) {
        return;
    }
    TPending item = NewItem(deletion);
    item.step = deletion.step;
    DSObjectLabel(rec, item.label);
    item.container = containerName;
    DSResolveName(containerName, rec.objectName, item.name);
    std::string inside = isContainer ? item.name : std::string();
    item.context = deletion.sending;
    item.name = DSAddLeadingDot(std::move(item.name));
    Send(deletion, rec.context, rec.objectName, std::move(item), inside);
}

// The walk hands its failures the deletion, which tells the caller's hook after the lines
// of the removals sent before.
void ForwardFailure(const std::string& containerName, TNWCode code, void* userData) {
    auto& deletion = *static_cast<TDeletion*>(userData);
    TPending item;
    item.answered = true;
    item.walkFailure = true;
    item.code = code;
    item.container = containerName;
    deletion.pending.push_back(std::move(item));
    WriteAnswered(deletion);
}

}  // namespace

void DSObjectLabel(const TNDSObj& rec, std::string& label) {
    const char* baseClass = rec.objectInfo.baseClass;
    label.assign(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass));
    label.append(": ").append(rec.objectName);
}

bool DSDeleteSubtree(TContextHandle ctx, const std::string& container, uint32_t flags,
                     const TDeleteHooks& hooks, TUndoFile* undo, bool& stopFlag, void* userData) {
    uint32_t window = (flags & kDeleteDryRun) != 0 ? 1 : ClientRemovalWindow(ctx);
    TDeletion deletion{.top = ctx,
                       .hooks = hooks,
                       .undo = undo,
                       .stopFlag = stopFlag,
                       .userData = userData,
                       .flags = flags,
                       .window = window < 1 ? 1 : window,
                       .listingWaits = ClientListingWaits(ctx)};
    ClientDuplicateContext(ctx, &deletion.sending);
    DSModifyContextFlags(deletion.sending, "+", kFlagTypeless);
    HoldLimit(deletion);
    // The walk's listings say what they serve, so that a directory may list ahead of it.
    TContextHandle walking = 0;
    ClientDuplicateContext(ctx, &walking);
    bool keeping = undo != nullptr && !DryRun(deletion);
    DSModifyContextFlags(walking, "+", kFlagDeletionWalk | (keeping ? kFlagKeepEntries : 0));
    TWalkFailure failure = hooks.failure != nullptr ? ForwardFailure : nullptr;
    // Leaf objects are visited where they stand either way; a container is visited before its
    // walk goes into it.
    DSWalkTreeReporting(walking, container, kWalkDescend | kWalkVisitFirst, "", RemovingVisitor,
                        failure, stopFlag, &deletion);
    deletion.step = TDeleteStep::Container;
    DSWalkTreeReporting(walking, container, kWalkDescend, "", RemovingVisitor, failure, stopFlag,
                        &deletion);
    ClientFreeContext(walking);
    // After a stop the container still holds what was left; what is in flight is answered.
    if (!stopFlag) {
        TPending item;
        item.step = TDeleteStep::Top;
        item.label = container;
        item.context = ctx;
        item.name = container;
        Send(deletion, ctx, container, std::move(item), container);
    }
    TakeAllAnswers(deletion);
    if (undo != nullptr && deletion.cutAt >= 0) {
        TakeBackUnremoved(deletion);
    }
    ClientFreeContext(deletion.sending);
    return deletion.topRemoved;
}
