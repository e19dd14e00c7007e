// Deleting the selected container with everything below it, each removal logged and each
// removed entry kept in an undo file first.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "D_NW.h"
#include "D_Util.h"
#include "NETWIN32.h"
#include "TControlLock.h"
#include "TDeleteTarget.h"
#include "TListBox.h"
#include "TMainForm.h"
#include "TStatusBar.h"
#include "undo/DSUndo.h"

namespace {

// Names the object about to go in the status bar, and lets the window redraw. The text is
// made in the target's buffer, which keeps its memory from one object to the next.
bool ShowDeleting(TDeleteStep step, const std::string& label, void* target) {
    if (step == TDeleteStep::Top) {
        return true;
    }
    std::string& status = static_cast<TDeleteTarget*>(target)->Status;
    status.assign("Deleting: ").append(label).append(" ...");
    MainForm->StatusBar1->SetSimpleText(status);
    ProcessPendingMessages();
    return true;
}

// Whether the container is still found by its name, asked through a copy of the context so
// that the deletion's own stays as it was.
bool StillThere(TContextHandle context, const std::string& container) {
    TContextHandle probe = 0;
    if (ClientDuplicateContext(context, &probe) != 0) {
        return true;
    }
    TNWCode code = DSChangeContext(probe, container);
    ClientFreeContext(probe);
    return code != kErrNoSuchEntry;
}

}  // namespace

bool DeleteVisitor(const TDeleteLine& line, void* target) {
    auto& deleteTarget = *static_cast<TDeleteTarget*>(target);
    // The container's own removal is logged only when it failed: success shows as the
    // container gone from the lists.
    if (line.step != TDeleteStep::Top || line.code != 0) {
        TListBox* list =
            line.step == TDeleteStep::Leaf ? deleteTarget.Leaves : deleteTarget.Containers;
        list->Items().Append(line.text);
    }
    return true;
}

void DeleteWalkFailure(const std::string& containerName, TNWCode code, void* target) {
    auto& deleteTarget = *static_cast<TDeleteTarget*>(target);
    // A container deleted already cannot be listed either: its removal's line says it is gone,
    // once.
    if (code == kErrNoSuchEntry && containerName == deleteTarget.Container &&
        !StillThere(deleteTarget.Context, containerName)) {
        return;
    }
    deleteTarget.Containers->Items().Append(DSWalkFailureText(containerName, code));
}

void TMainForm::BitBtnDeleteClick() {
    TWorkScope work(*this, "deletion");
    std::string question =
        "Are you sure that you want to delete the whole container \"" + SelectedContainer + "\" ?";
    if (Desktop().MessageBox(TMsgKind::Warning, question, TMsgButtons::OkAbort) != TMsgAnswer::Ok) {
        return;
    }
    if (SelectedContainer.empty()) {
        return;
    }
    std::string fullName = DSAddLeadingDot(SelectedContainer);
    TUndoFile undo;
    std::string problem;
    if (!DSOpenUndoFile(NWContext, fullName, "", false, undo, problem)) {
        ShowMsg(TMsgKind::Error, "No undo file could be made, so nothing was deleted.", problem);
        return;
    }
    // Each walk level duplicates the main context: nothing may change it meanwhile.
    TControlLock lock({ComboBoxTrees, ListBoxContainers, EditCurrentContainer, BitBtnDelete});
    TCursorShape savedCursor;
    SaveCursorHourglass(savedCursor);
    ListBoxCont->Clear();
    ListBoxLeaf->Clear();

    TDeleteTarget target{ListBoxLeaf, ListBoxCont, NWContext, fullName, {}};
    ListBoxLeaf->SetSorted(true);
    ListBoxCont->SetSorted(true);
    TDeleteHooks hooks;
    hooks.before = ShowDeleting;
    hooks.line = DeleteVisitor;
    hooks.failure = DeleteWalkFailure;
    StopFlag = false;
    DSDeleteSubtree(NWContext, fullName, 0, hooks, undo.IsOpen() ? &undo : nullptr, StopFlag,
                    &target);
    StatusBar1->SetSimpleText(HomePageAddress);
    RestoreCursor(savedCursor);
    if (!undo.Problem().empty()) {
        ShowMsg(TMsgKind::Error,
                "The undo file could not take the next entry, so the deletion stopped after "
                "the last line logged.",
                undo.Problem());
    }
}
