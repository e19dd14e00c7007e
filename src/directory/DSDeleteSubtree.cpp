// Deleting a container with everything below it: the one place that orders the removals and
// words their log lines, for the window, the command line and the benchmark. Removals are in
// flight up to the tree's window; a container's removal is sent only once every removal
// below it has been answered, and each line is written when its answer has come, in the
// order the removals were sent, so the log reads the same whatever the window. Removals wait
// ready until the window is half empty and then go together, so that a store that makes
// them a batch at a time is handed a batch. With an undo file, the entries kept share one
// sync, which comes before any of their removals is ready (DSDeleteUndo.cpp); entries synced
// wait their turn to be sent, so that the next sync is made while the server still has
// removals to work on, and the next entries are kept while the disk syncs.

#include <algorithm>
#include <vector>

#include "ClientServerMessage.h"
#include "DSDeletion.h"
#include "D_Util.h"
#include "NETWIN32.h"
#include "undo/DSUndo.h"

namespace {

// How long one wait for answers lasts before pending messages are processed again.
constexpr int kAnswerSliceMilliseconds = 50;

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
        Stop(deletion, TStopReason::ReadOnlyCopy);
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
        Stop(deletion, TStopReason::HookRefused);
    }
}

// Takes the answer of one in flight. A removal whose entry changed since it was kept puts its
// last state in the undo file too.
void Answered(TDeletion& deletion, uint64_t ticket, TNWCode code, std::string& message) {
    auto found =
        std::find_if(deletion.queue.begin(), deletion.queue.end(), [&](const TPending& item) {
            return item.ticket == ticket && item.Stage() == TStage::InFlight;
        });
    if (found == deletion.queue.end()) {
        return;
    }
    TPending& item = *found;
    deletion.queue.Move(item, TStage::Answered);
    item.code = code;
    item.message = std::move(message);
    if (code == kErrReadOnlyCopy) {
        NotRemoved(deletion, item);
    }
    if (code == 0) {
        deletion.removedEnd = std::max(deletion.removedEnd, item.keptEnd);
    }
    bool changed = code == 0 && deletion.undo != nullptr && !deletion.lastState.empty() &&
                   deletion.lastState != item.entry;
    item.entry.clear();
    if (changed) {
        KeepLastState(deletion, item.label);
    }
}

// The directory holds none of those in flight any more: their answers are lost with it.
void AnswersLost(TDeletion& deletion) {
    for (TPending& item : deletion.queue) {
        if (item.Stage() == TStage::InFlight) {
            deletion.queue.Move(item, TStage::Answered);
            item.code = kErrStoreFailure;
        }
    }
}

void SendOne(TDeletion& deletion, TPending& item) {
    item.code = ClientSendRemoval(item.context, item.name.c_str(), deletion.undo != nullptr,
                                  item.ticket, item.object);
    deletion.queue.Move(item, item.code != 0 ? TStage::Answered : TStage::InFlight);
    if (item.code != 0) {
        item.message = ClientServerMessage(item.context);
    }
    if (item.code == kErrReadOnlyCopy) {
        NotRemoved(deletion, item);
    }
    item.name.clear();
}

// Takes answers until `done` holds, writing lines as they become due; the desktop's pending
// messages are processed between waits. What is ready is sent before any wait.
template <typename TDone>
void TakeAnswersUntil(TDeletion& deletion, TDone done) {
    const TDeleteQueue& queue = deletion.queue;
    WriteAnswered(deletion);
    while (!done()) {
        if (Feed(deletion)) {
            continue;
        }
        if (queue.Count(TStage::InFlight) == 0) {
            if (queue.Count(TStage::Ready) > 0 || queue.Count(TStage::Held) > 0 ||
                queue.Count(TStage::Syncing) > 0) {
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
        } else if (taken == 0) {
            ProcessPendingMessages();
        } else {
            AnswersLost(deletion);
        }
        WriteAnswered(deletion);
    }
}

void TakeAllAnswers(TDeletion& deletion) {
    TakeAnswersUntil(deletion, [] { return false; });
}

// Waits until nothing sent inside `container` is unanswered. What was seen answered or
// outside stays so, so each look goes on from the first removal still open inside; unless
// removals were dropped meanwhile, which moves those after them.
void WaitForInside(TDeletion& deletion, const std::string& container) {
    const TDeleteQueue& queue = deletion.queue;
    uint64_t from = queue.Written();
    uint64_t dropped = queue.Dropped();
    auto clear = [&] {
        if (dropped != queue.Dropped() || from < queue.Written()) {
            from = queue.Written();
            dropped = queue.Dropped();
        }
        for (size_t i = from - queue.Written(); i < queue.Size(); ++i) {
            const TPending& item = queue[i];
            if (item.Stage() != TStage::Answered && Inside(item.container, container)) {
                from = queue.Written() + i;
                return false;
            }
        }
        from = queue.Written() + queue.Size();
        return true;
    };
    TakeAnswersUntil(deletion, clear);
}

// Half a window of entries share a sync, or as many as the store keeps ahead of those in
// flight; a store may lower that while the deletion runs. As many removals wait ready
// without an undo file.
void HoldLimit(TDeletion& deletion) {
    deletion.holdLimit =
        std::max<size_t>({1, deletion.window / 2, ClientKeptAhead(deletion.sending)});
}

}  // namespace

void Stop(TDeletion& deletion, TStopReason reason) {
    deletion.stopFlag = true;
    if (reason == TStopReason::ReadOnlyCopy) {
        deletion.readOnly = true;
    }
}

// The lines of the answered removals at the head, in the order they were sent.
void WriteAnswered(TDeletion& deletion) {
    while (deletion.queue.HeadAnswered()) {
        WriteLine(deletion, deletion.queue.Head());
        deletion.queue.Retire(deletion.window + deletion.holdLimit);
    }
}

// Sends the ready removals, in order, until the window is full (or all of them,
// `pastWindow`). The window is refilled once it is half empty, so that a store that makes its
// removals a batch at a time is handed a batch. A read-only copy refuses the rest as well:
// they are not sent. With an undo file, so would a server that cannot be reached, and the
// entries kept for them leave the file again; without one, each gets the answer it meets.
void SendReady(TDeletion& deletion, bool pastWindow) {
    TDeleteQueue& queue = deletion.queue;
    if (!pastWindow && 2 * queue.SendFrom() > deletion.window) {
        return;
    }
    while (queue.Count(TStage::Ready) > 0 && !deletion.readOnly &&
           (pastWindow || queue.SendFrom() < deletion.window)) {
        TPending& item = queue.PassNext();
        if (item.Stage() != TStage::Ready) {
            continue;
        }
        SendOne(deletion, item);
        if (item.code == kErrServerDown && deletion.undo != nullptr) {
            DropUnsent(deletion);
        }
    }
    WriteAnswered(deletion);
}

// Keeps the server busy: sends what is ready while the window has room, takes the sync under
// way once nothing is ready and nothing is in flight or the disk is done, and syncs what is
// held once nothing is ready and the window is half empty, before it runs dry. After a stop,
// what is not sent is dropped. True when it synced, with more to send.
bool Feed(TDeletion& deletion) {
    const TDeleteQueue& queue = deletion.queue;
    if (deletion.stopFlag) {
        DropUnsent(deletion);
        return false;
    }
    SendReady(deletion, false);
    if (queue.Count(TStage::Ready) == 0 && queue.Count(TStage::Syncing) > 0 &&
        (queue.Count(TStage::InFlight) == 0 || deletion.undo->SyncDone())) {
        FinishSync(deletion);
        return true;
    }
    if (queue.Count(TStage::Ready) == 0 && queue.Count(TStage::Syncing) == 0 &&
        queue.Count(TStage::Held) > 0 && 2 * queue.SendFrom() <= deletion.window) {
        SyncHeld(deletion);
        return true;
    }
    return false;
}

// One removal, or its plan: sent once what must come before it is answered, with its line
// to follow. `inside` is the walk's name of the object when it is a container (everything
// inside it waits to be answered first), and empty for a leaf object; the item's context and
// name name the object for as long as the deletion runs.
void Send(TDeletion& deletion, TContextHandle ctx, const std::string& name, TPending item,
          const std::string& inside) {
    if (deletion.hooks.before != nullptr &&
        !deletion.hooks.before(item.step, item.label, deletion.userData)) {
        Stop(deletion, TStopReason::HookRefused);
        return;
    }
    HoldLimit(deletion);
    if (item.step == TDeleteStep::Top) {
        TakeAllAnswers(deletion);
    } else if (!inside.empty()) {
        WaitForInside(deletion, inside);
    }
    // Lines wait in send order, so the window bounds what is sent and not yet written, and
    // the hold limit what is not yet sent: the memory a deletion holds whatever order the
    // answers come in.
    size_t bound = deletion.window + (SendsAtOnce(deletion) ? 0 : deletion.holdLimit);
    if (deletion.queue.Size() >= bound) {
        TakeAnswersUntil(deletion, [&] { return deletion.queue.Size() < bound; });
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
        if (!SendsAtOnce(deletion)) {
            if (deletion.undo == nullptr) {
                // Nothing to sync first: it is ready at once.
                deletion.queue.Add(std::move(item), TStage::Ready);
            } else {
                deletion.queue.Add(std::move(item), TStage::Held);
                if (deletion.queue.Count(TStage::Held) >= deletion.holdLimit) {
                    SyncHeld(deletion);
                }
            }
            SendReady(deletion, false);
            return;
        }
        code = ClientSendRemoval(ctx, name.c_str(), false, item.ticket);
        if (code == 0) {
            deletion.queue.Add(std::move(item), TStage::InFlight);
            WriteAnswered(deletion);
            return;
        }
    }
    item.code = code;
    if (code != 0) {
        item.message = ClientServerMessage(ctx);
    }
    item.entry.clear();
    deletion.queue.Add(std::move(item), TStage::Answered);
    WriteAnswered(deletion);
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
    WalkAndSend(deletion, walking, container);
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
