// Choosing the tree, browsing its containers and choosing the container to delete.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "D_NW.h"
#include "D_Util.h"
#include "TComboBoxStrings.h"
#include "TControlLock.h"
#include "TListBox.h"
#include "TMainForm.h"
#include "TStatusBar.h"
#include "VisibleText.h"

namespace {

// Changes the context to the parent of `container` or, where that one is gone (a deletion
// took it away), to its nearest ancestor that still exists; "[Root]" always does.
TNWCode ChangeToNearestAncestor(TContextHandle context, const std::string& container) {
    std::string ancestor = DSResolveName(container, kParentEntry);
    TNWCode code = DSChangeContext(context, ancestor);
    while (code == kErrNoSuchEntry && ancestor != kRootName) {
        ancestor = DSResolveName(ancestor, kParentEntry);
        code = DSChangeContext(context, ancestor);
    }
    return code;
}

}  // namespace

std::string TMainForm::CurrentContainerText() const {
    return TypedText(EditCurrentContainer->text());
}

void TMainForm::ChangeTree() {
    TWorkScope work(*this, "listing");
    std::string tree = ComboBoxTrees->currentText().toStdString();
    if (tree.empty()) {
        return;
    }
    TNWCode code = DSChangeCurrentTree(NWContext, tree);
    ShowErrorCode(code, "DSChangeCurrentTree");
    if (code != 0) {
        // The lists go on to show the tree the context still has, so the tree list must name
        // that one: a deletion would happen there.
        std::string current;
        DSGetTreeName(NWContext, current);
        ComboBoxTrees->setCurrentIndex(
            TComboBoxStrings(*ComboBoxTrees).IndexOf(NWTrimTreeName(current)));
    }
    DSModifyContextFlags(NWContext, "+", kFlagTypeless);
    DSSetRootContext(NWContext);
    GetContainerInfo();
}

void TMainForm::GetContainerInfo() {
    TWorkScope work(*this, "listing");
    Desktop().SetScreenCursor(TCursorShape::Hourglass);

    std::string nameContext;
    DSGetNameContext(NWContext, nameContext);
    std::string current = DSAddLeadingDot(nameContext);
    EditCurrentContainer->setText(VisibleText(current));
    std::string user;
    DSWhoAmI(NWContext, user);
    EditMyName->setText(VisibleText(user));

    TNWCode code = 0;
    {
        // A tree change, a move or a deletion started while the listing runs would make it
        // fill the fresh lists with the old container's entries.
        TControlLock lock({ComboBoxTrees, ListBoxContainers, EditCurrentContainer, BitBtnDelete});
        ListBoxContainers->Clear();
        ListBoxObjects->Clear();
        ListBoxContainers->SetSorted(true);
        code = DSListObjects(NWContext, current, &ListBoxContainers->Items(),
                             &ListBoxObjects->Items(), "", true);
        ListBoxContainers->SetSorted(false);
    }
    // Lists cut short must not pass for the container's whole content.
    StatusBar1->SetSimpleText(code == 0 ? HomePageAddress : DSWalkFailureText(current, code));

    if (current != kRootName) {
        ListBoxContainers->InsertFirst(kParentEntry);
    }
    SelectedContainer = current;
    ContainerSelected();

    Desktop().SetScreenCursor(TCursorShape::Default);
}

void TMainForm::ListBoxContainersClick() {
    int index = ListBoxContainers->ItemIndex();
    if (index < 0) {
        return;
    }
    SelectedContainer = DSResolveName(CurrentContainerText(), ListBoxContainers->ItemText(index));
    ContainerSelected();
}

void TMainForm::ListBoxContainersDblClick() {
    TWorkScope work(*this, "listing");
    int index = ListBoxContainers->ItemIndex();
    if (index < 0) {
        return;
    }
    std::string base = CurrentContainerText();
    std::string entry = ListBoxContainers->ItemText(index);
    std::string nameContext;
    DSGetNameContext(NWContext, nameContext);
    // Up from the container the page lists, which may be gone by now; a typed base that names
    // nothing is refused as before.
    if (entry == kParentEntry && base == DSAddLeadingDot(nameContext)) {
        ChangeToNearestAncestor(NWContext, base);
    } else {
        DSChangeContext(NWContext, DSResolveName(base, entry));
    }
    GetContainerInfo();
}

void TMainForm::ContainerSelected() {
    BitBtnDelete->setEnabled(SelectedContainer != kRootName);
    question = VisibleText("Delete \"" + SelectedContainer + "\" and all subordinate objects?");
    Panel5Resize();
}
