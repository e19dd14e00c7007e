// The deletion's hand-off to its undo file: each entry is kept before its removal is sent,
// the entries kept share one sync, and their removals are ready once it is done. Entries of
// removals never made leave the file again where they can.

#include <cstdint>

#include "DSDeletion.h"
#include "undo/DSUndo.h"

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
        Stop(deletion, TStopReason::UndoFailed);
        return false;
    }
    item.kept = undo.Size();
    if (!undo.AppendUnsynced(item.entry, item.label)) {
        Stop(deletion, TStopReason::UndoFailed);
        return false;
    }
    item.keptEnd = undo.Size();
    return true;
}

// Hands the entries held to the undo file's sync, once the sync before has finished: their
// removals are ready to be sent once it has. A file that takes none of them (it failed
// before) stops the deletion, and they are not sent.
void SyncHeld(TDeletion& deletion) {
    FinishSync(deletion);
    deletion.undo->StartSync();
    if (deletion.undo->Syncing()) {
        deletion.queue.MoveFirst(TStage::Held, TStage::Syncing, SIZE_MAX);
        return;
    }
    deletion.queue.Drop({TStage::Held});
    SendReady(deletion, true);
    Stop(deletion, TStopReason::UndoFailed);
}

// Waits for the sync under way, which makes the removals of the entries it made sure of ready
// to be sent. Those whose entries the file did not take are not sent and get no line; the
// file's failure stops the deletion once the entries it did take have had their removals sent.
void FinishSync(TDeletion& deletion) {
    if (deletion.queue.Count(TStage::Syncing) == 0) {
        return;
    }
    size_t kept = 0;
    bool synced = deletion.undo->FinishSync(kept);
    deletion.queue.MoveFirst(TStage::Syncing, TStage::Ready, kept);
    deletion.queue.Drop({TStage::Syncing});
    if (!synced) {
        SendReady(deletion, true);
        Stop(deletion, TStopReason::UndoFailed);
    }
}

// Forgets the removals not sent: they get no line, their objects are still there, and the
// entries kept for them are to leave the undo file again.
void DropUnsent(TDeletion& deletion) {
    TDeleteQueue& queue = deletion.queue;
    if (queue.Count(TStage::Syncing) > 0) {
        // Whatever the sync made of them, their entries are in the file for removals not sent.
        size_t kept = 0;
        deletion.undo->FinishSync(kept);
        queue.MoveFirst(TStage::Syncing, TStage::Ready, SIZE_MAX);
    }
    if (queue.Count(TStage::Held) == 0 && queue.Count(TStage::Ready) == 0) {
        return;
    }
    if (deletion.undo != nullptr) {
        deletion.undo->DropUnsynced();
    }
    for (const TPending& item : queue) {
        if (item.Stage() == TStage::Ready && item.kept >= 0 &&
            (deletion.cutAt < 0 || item.kept < deletion.cutAt)) {
            deletion.cutAt = item.kept;
        }
    }
    queue.Drop({TStage::Held, TStage::Ready});
}

// A removal that was not made because the server takes no changes: nothing more is sent, and
// its kept entry is to leave the undo file.
void NotRemoved(TDeletion& deletion, const TPending& item) {
    Stop(deletion, TStopReason::ReadOnlyCopy);
    if (item.kept >= 0 && (deletion.cutAt < 0 || item.kept < deletion.cutAt)) {
        deletion.cutAt = item.kept;
    }
}

// A removal whose entry changed since it was kept puts its last state in the undo file too,
// after the entries held are synced, which keeps their places in the file as kept; one that
// cannot stops the deletion after this removal. The label is its own: the sync may move the
// queue's items.
void KeepLastState(TDeletion& deletion, std::string label) {
    if (deletion.queue.Count(TStage::Held) > 0) {
        SyncHeld(deletion);
    }
    FinishSync(deletion);
    if (deletion.undo->AppendLastState(deletion.lastState, label)) {
        deletion.removedEnd = deletion.undo->Size();
    } else {
        Stop(deletion, TStopReason::UndoFailed);
    }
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
