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

namespace {

const char* const kRoot = "[Root]";
const char* const kParentEntry = "[ .. ]";

}  // namespace

void TMainForm::ChangeTree() {
    TWorkScope work(*this);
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
    TWorkScope work(*this);
    Desktop().SetScreenCursor(TCursorShape::Hourglass);

    std::string nameContext;
    DSGetNameContext(NWContext, nameContext);
    EditCurrentContainer->setText(QString::fromStdString(DSAddLeadingDot(nameContext)));
    std::string user;
    DSWhoAmI(NWContext, user);
    EditMyName->setText(QString::fromStdString(user));

    {
        // A tree change, a move or a deletion started while the listing runs would make it
        // fill the fresh lists with the old container's entries.
        TControlLock lock({ComboBoxTrees, ListBoxContainers, EditCurrentContainer, BitBtnDelete});
        ListBoxContainers->Clear();
        ListBoxObjects->Clear();
        ListBoxContainers->SetSorted(true);
        DSListObjects(NWContext, EditCurrentContainer->text().toStdString(),
                      &ListBoxContainers->Items(), &ListBoxObjects->Items(), "", true);
        ListBoxContainers->SetSorted(false);
    }

    std::string current = EditCurrentContainer->text().toStdString();
    if (current != kRoot) {
        ListBoxContainers->InsertItem(0, kParentEntry);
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
    SelectedContainer = DSResolveName(EditCurrentContainer->text().toStdString(),
                                      ListBoxContainers->ItemText(index));
    ContainerSelected();
}

void TMainForm::ListBoxContainersDblClick() {
    TWorkScope work(*this);
    int index = ListBoxContainers->ItemIndex();
    if (index < 0) {
        return;
    }
    DSChangeContext(NWContext, DSResolveName(EditCurrentContainer->text().toStdString(),
                                             ListBoxContainers->ItemText(index)));
    GetContainerInfo();
}

void TMainForm::ContainerSelected() {
    BitBtnDelete->setEnabled(SelectedContainer != kRoot);
    LabelQuestion->setText(QString::fromStdString("Delete \"" + SelectedContainer +
                                                  "\" and all subordinate objects?"));
    LabelQuestion->adjustSize();
}
