// The deletion's walk: every leaf object where it stands, then every container after what it
// holds, each handed to Send with its label; the walk's failures are told among the lines.

#include <cstring>

#include "DSDeletion.h"

namespace {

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
    TPending item = deletion.queue.NewItem();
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
    item.walkFailure = true;
    item.code = code;
    item.container = containerName;
    deletion.queue.Add(std::move(item), TStage::Answered);
    WriteAnswered(deletion);
}

}  // namespace

void DSObjectLabel(const TNDSObj& rec, std::string& label) {
    const char* baseClass = rec.objectInfo.baseClass;
    label.assign(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass));
    label.append(": ").append(rec.objectName);
}

void WalkAndSend(TDeletion& deletion, TContextHandle walking, const std::string& container) {
    TWalkFailure failure = deletion.hooks.failure != nullptr ? ForwardFailure : nullptr;
    // Leaf objects are visited where they stand either way; a container is visited before its
    // walk goes into it.
    DSWalkTreeReporting(walking, container, kWalkDescend | kWalkVisitFirst, "", RemovingVisitor,
                        failure, deletion.stopFlag, &deletion);
    deletion.step = TDeleteStep::Container;
    DSWalkTreeReporting(walking, container, kWalkDescend, "", RemovingVisitor, failure,
                        deletion.stopFlag, &deletion);
}
