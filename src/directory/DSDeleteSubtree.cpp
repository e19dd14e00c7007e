// Deleting a container with everything below it: the one place that orders the removals and
// words their log lines, for the window, the command line and the benchmark.

#include <cstring>

#include "D_NW.h"
#include "undo/DSUndo.h"

namespace {

struct TDeletion {
    const TDeleteHooks& hooks;
    TUndoFile* undo;
    bool& stopFlag;
    void* userData;
    uint32_t flags;
    TDeleteStep step = TDeleteStep::Leaf;
    // Reused for every object, so that a large deletion allocates nothing per object.
    std::string label;
    std::string text;
    std::string entry;
    std::string lastState;
};

// The entry goes into the undo file, synced, before its removal is made: a removal the
// program does not live to log is still kept. False when the entry could not be kept, which
// stops the deletion with nothing removed and no line.
bool KeepThenRemove(TDeletion& deletion, TContextHandle ctx, const std::string& name,
                    TNWCode& code) {
    TUndoFile& undo = *deletion.undo;
    code = DSReadEntryRecord(ctx, name, deletion.entry);
    // What the directory answered for the object (gone already, no access, a server that
    // went away) is what its removal would meet: the object's error line, nothing removed.
    // An entry there that cannot be made a record is the undo file's failure and stops.
    if (code != 0 && code != kErrStoreFailure) {
        return true;
    }
    if (code != 0) {
        undo.Unreadable(deletion.label, NWErrorText(code));
        deletion.stopFlag = true;
        return false;
    }
    if (!undo.Append(deletion.entry, deletion.label)) {
        deletion.stopFlag = true;
        return false;
    }
    code = DSRemoveObjectKeeping(ctx, name, deletion.lastState);
    // Changed since it was read: the file gets it as it was removed too. One that cannot stops
    // the deletion after this removal.
    if (code == 0 && !deletion.lastState.empty() && deletion.lastState != deletion.entry &&
        !undo.AppendLastState(deletion.lastState, deletion.label)) {
        deletion.stopFlag = true;
    }
    return true;
}

// False when nothing was tried: the entry could not be kept.
bool RemoveOrPlan(TDeletion& deletion, TContextHandle ctx, const std::string& name, TNWCode& code) {
    if ((deletion.flags & kDeleteDryRun) != 0) {
        code = (deletion.flags & kDeleteCheck) != 0 ? DSCheckRemove(ctx, name) : 0;
        return true;
    }
    if (deletion.undo == nullptr) {
        code = DSRemoveObject(ctx, name);
        return true;
    }
    return KeepThenRemove(deletion, ctx, name, code);
}

// One removal, or its plan, with its line. `shownSuffix` follows the label in a success line.
// True when the object was removed, or would be.
bool RemoveOne(TDeletion& deletion, TContextHandle ctx, const std::string& name,
               const std::string& shownSuffix) {
    if (deletion.hooks.before != nullptr &&
        !deletion.hooks.before(deletion.step, deletion.label, deletion.userData)) {
        deletion.stopFlag = true;
        return false;
    }
    bool dryRun = (deletion.flags & kDeleteDryRun) != 0;
    TNWCode code = 0;
    if (!RemoveOrPlan(deletion, ctx, name, code)) {
        return false;
    }
    std::string& text = deletion.text;
    if (code == 0) {
        text.assign(dryRun ? "Would delete " : "Deleted ");
        text.append(deletion.label).append(shownSuffix);
    } else {
        text.assign(dryRun ? "Would fail " : "Error deleting ").append(deletion.label).append(" (");
        text.append(NWErrorText(code)).append(")");
    }
    if (!deletion.hooks.line(TDeleteLine{deletion.step, code, deletion.label, text},
                             deletion.userData)) {
        deletion.stopFlag = true;
    }
    return code == 0;
}

void RemovingVisitor(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& deletion = *static_cast<TDeletion*>(userData);
    bool isContainer = (rec.objectInfo.flags & kObjectIsContainer) != 0;
    if (deletion.stopFlag || isContainer != (deletion.step == TDeleteStep::Container)) {
        return;
    }
    DSObjectLabel(rec, deletion.label);
    RemoveOne(deletion, rec.context, rec.objectName, containerName);
}

// The walk hands its failures the deletion; the caller's hook wants its own data.
void ForwardFailure(const std::string& containerName, TNWCode code, void* userData) {
    auto& deletion = *static_cast<TDeletion*>(userData);
    deletion.hooks.failure(containerName, code, deletion.userData);
}

}  // namespace

void DSObjectLabel(const TNDSObj& rec, std::string& label) {
    const char* baseClass = rec.objectInfo.baseClass;
    label.assign(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass));
    label.append(": ").append(rec.objectName);
}

bool DSDeleteSubtree(TContextHandle ctx, const std::string& container, uint32_t flags,
                     const TDeleteHooks& hooks, TUndoFile* undo, bool& stopFlag, void* userData) {
    TDeletion deletion{hooks, undo, stopFlag, userData, flags, TDeleteStep::Leaf, {}, {}, {}, {}};
    TWalkFailure failure = hooks.failure != nullptr ? ForwardFailure : nullptr;
    DSWalkTreeReporting(ctx, container, kWalkDescend, "", RemovingVisitor, failure, stopFlag,
                        &deletion);
    deletion.step = TDeleteStep::Container;
    DSWalkTreeReporting(ctx, container, kWalkDescend, "", RemovingVisitor, failure, stopFlag,
                        &deletion);
    // After a stop the container still holds what was left.
    if (stopFlag) {
        return false;
    }
    deletion.step = TDeleteStep::Top;
    deletion.label = container;
    return RemoveOne(deletion, ctx, container, "");
}
