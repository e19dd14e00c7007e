// Deleting the selected container with everything below it, each removal logged.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "D_NW.h"
#include "D_Util.h"
#include "TDeleteTarget.h"
#include "TListBox.h"
#include "TMainForm.h"
#include "TStatusBar.h"

namespace {

// Keeps controls disabled for its lifetime and then gives each back the enabled setting
// it had: while a deletion runs nothing may change the main context's tree or container
// (each walk level duplicates it) or start a second deletion.
class TControlLock {
public:
    explicit TControlLock(std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls) {
            saved.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
    }
    ~TControlLock() {
        for (auto& [control, enabled] : saved) {
            control->setEnabled(enabled);
        }
    }
    TControlLock(const TControlLock&) = delete;
    TControlLock& operator=(const TControlLock&) = delete;

private:
    std::vector<std::pair<QWidget*, bool>> saved;
};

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
    deleteTarget.List->Items().Add(code == 0 ? "Deleted " + label + containerName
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
        ListBoxCont->Items().Add(ErrorLine(fullName, code));
    }
    StatusBar1->SetSimpleText(HomePageAddress);
    RestoreCursor(savedCursor);
}
