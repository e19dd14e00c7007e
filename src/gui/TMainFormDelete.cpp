// Deleting the selected container with everything below it, each removal logged.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "D_NW.h"
#include "D_Util.h"
#include "TControlLock.h"
#include "TDeleteTarget.h"
#include "TListBox.h"
#include "TMainForm.h"
#include "TStatusBar.h"

namespace {

std::string ErrorLine(const std::string& what, TNWCode code) {
    return "Error deleting " + what + " (" + NWErrorText(code) + ")";
}

}  // namespace

void DeleteVisitor(const std::string& containerName, TNDSObj& rec, void* target) {
    auto& deleteTarget = *static_cast<TDeleteTarget*>(target);
    bool isContainer = (rec.objectInfo.flags & kObjectIsContainer) != 0;
    if (isContainer != deleteTarget.ContainersWanted) {
        return;
    }
    const char* baseClass = rec.objectInfo.baseClass;
    std::string label =
        std::string(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass)) + ": " +
        rec.objectName;
    MainForm->StatusBar1->SetSimpleText("Deleting: " + label + " ...");
    ProcessPendingMessages();
    TNWCode code = DSRemoveObject(rec.context, rec.objectName);
    deleteTarget.List->Items().Append(code == 0 ? "Deleted " + label + containerName
                                                : ErrorLine(label, code));
}

void TMainForm::BitBtnDeleteClick() {
    TWorkScope work(*this);
    std::string question =
        "Are you sure that you want to delete the whole container \"" + SelectedContainer + "\" ?";
    if (Desktop().MessageBox(TMsgKind::Warning, question, TMsgButtons::OkAbort) != TMsgAnswer::Ok) {
        return;
    }
    if (SelectedContainer.empty()) {
        return;
    }
    std::string fullName = DSAddLeadingDot(SelectedContainer);
    // Each walk level duplicates the main context: nothing may change it meanwhile.
    TControlLock lock({ComboBoxTrees, ListBoxContainers, EditCurrentContainer, BitBtnDelete});
    TCursorShape savedCursor;
    SaveCursorHourglass(savedCursor);
    ListBoxCont->Clear();
    ListBoxLeaf->Clear();

    TDeleteTarget target{ListBoxLeaf, false};
    ListBoxLeaf->SetSorted(true);
    DSWalkTree(NWContext, fullName, kWalkDescend, "", DeleteVisitor, StopFlag, &target);

    target.List = ListBoxCont;
    target.ContainersWanted = true;
    ListBoxCont->SetSorted(true);
    DSWalkTree(NWContext, fullName, kWalkDescend, "", DeleteVisitor, StopFlag, &target);

    // A refused removal of the container itself must not look like success.
    TNWCode code = DSRemoveObject(NWContext, fullName);
    if (code != 0) {
        ListBoxCont->Items().Append(ErrorLine(fullName, code));
    }
    StatusBar1->SetSimpleText(HomePageAddress);
    RestoreCursor(savedCursor);
}
