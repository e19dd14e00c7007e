// One deletion of DSDeleteSubtree, shared by its parts: the engine that sends removals and
// takes their answers (DSDeleteSubtree.cpp), the hand-off of entries to the undo file
// (DSDeleteUndo.cpp) and the walk that visits the objects (DSDeleteWalk.cpp). Private to them.

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "DSDeleteQueue.h"
#include "D_NW.h"

// Why a deletion stops sending removals.
enum class TStopReason : uint8_t {
    HookRefused,   // a hook of the caller's said no more, before a removal or after a line
    UndoFailed,    // the undo file could not keep an entry, sync it, or take a last state
    ReadOnlyCopy,  // the server takes no changes: every removal would meet it
};

struct TDeletion {
    TContextHandle top;          // the caller's context: answers come through its tree
    TContextHandle sending = 0;  // typeless, for objects of the walk sent by full name
    const TDeleteHooks& hooks;
    TUndoFile* undo;
    bool& stopFlag;  // the caller's, which it may set too; only Stop sets it here
    void* userData;
    uint32_t flags;
    uint32_t window;
    bool listingWaits;  // removals held are sent before a listing, to be made while it waits
    TDeleteStep step = TDeleteStep::Leaf;
    uint64_t nextTicket = 1;
    // How many entries are kept before they are synced together.
    size_t holdLimit = 1;
    bool topRemoved = false;
    // A read-only copy refused a removal: nothing more is sent, its one line is written, and
    // the entries kept for removals not made are taken back out of the undo file from `cutAt`
    // on, which is sound while no entry of a removal made lies beyond it (`removedEnd`).
    bool readOnly = false;
    bool readOnlySaid = false;
    off_t cutAt = -1;
    off_t removedEnd = 0;
    // The sent and the answered, at most `window`, then those not yet sent.
    TDeleteQueue queue{};
    std::string text{};
    std::string lastState{};
    std::string message{};
};

inline bool DryRun(const TDeletion& deletion) {
    return (deletion.flags & kDeleteDryRun) != 0;
}

// Without an undo file, a server's removals go as the walk meets them, named through the
// walk's context while its listing is fresh; otherwise they wait to be sent together, which
// hands a store that makes removals a batch at a time a whole batch.
inline bool SendsAtOnce(const TDeletion& deletion) {
    return deletion.undo == nullptr && deletion.listingWaits;
}

// The one place the deletion stops: nothing more is sent, what is in flight is answered.
void Stop(TDeletion& deletion, TStopReason reason);

// The engine.
void WriteAnswered(TDeletion& deletion);
void SendReady(TDeletion& deletion, bool pastWindow);
bool Feed(TDeletion& deletion);
void Send(TDeletion& deletion, TContextHandle ctx, const std::string& name, TPending item,
          const std::string& inside);

// The undo hand-off.
bool Keep(TDeletion& deletion, TContextHandle ctx, const std::string& name, TPending& item,
          TNWCode& code);
void SyncHeld(TDeletion& deletion);
void FinishSync(TDeletion& deletion);
void DropUnsent(TDeletion& deletion);
void NotRemoved(TDeletion& deletion, const TPending& item);
void KeepLastState(TDeletion& deletion, std::string label);
void TakeBackUnremoved(TDeletion& deletion);

// The walk: every leaf object below `container`, then every container, each handed to Send.
void WalkAndSend(TDeletion& deletion, TContextHandle walking, const std::string& container);
