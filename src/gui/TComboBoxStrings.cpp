/*
 * Works on the combo box itself and keeps no copy, so an index holds only until the box's items
 * change. Reading outside the list throws, while a search without a match returns -1.
 */
#include "TComboBoxStrings.h"

#include <stdexcept>

#include "D_Util.h"

std::string TComboBoxStrings::Get(int index) const {
    if (index < 0 || index >= combo.count()) {
        throw std::out_of_range("combo box item index");
    }
    return combo.itemText(index).toStdString();
}

intptr_t TComboBoxStrings::Object(int index) const {
    if (index < 0 || index >= combo.count()) {
        throw std::out_of_range("combo box item index");
    }
    // An item added without data reads as 0.
    return static_cast<intptr_t>(combo.itemData(index).toLongLong());
}

int TComboBoxStrings::AddObject(const std::string& text, intptr_t object) {
    combo.addItem(QString::fromStdString(text), QVariant::fromValue<qlonglong>(object));
    return combo.count() - 1;
}

// Of several matching items the lowest index wins.
int TComboBoxStrings::IndexOf(const std::string& text) const {
    for (int index = 0; index < combo.count(); ++index) {
        if (SameTextAscii(combo.itemText(index).toStdString(), text)) {
            return index;
        }
    }
    return -1;
}
