#include "BenchWindow.h"

#include "TListBox.h"

bool ChooseInContainers(TMainForm& form, const std::string& entry) {
    int index = form.ListBoxContainers->Items().IndexOf(entry);
    form.ListBoxContainers->SetItemIndex(index);
    return index >= 0;
}
