/*
 * Searches the containers list from its last line up for the exact text; without a match the index
 * ends at -1.
 */
#include "BenchWindow.h"

#include "TListBox.h"

bool ChooseInContainers(TMainForm& form, const std::string& entry) {
    TListBox& list = *form.ListBoxContainers;
    int index = list.ItemCount() - 1;
    while (index >= 0 && list.ItemText(index) != entry) {
        --index;
    }
    list.SetItemIndex(index);
    return index >= 0;
}
