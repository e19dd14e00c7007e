/*
 * Appends to the in-memory list and searches it from front to back.
 */
#include "TStringList.h"

#include "D_Util.h"

int TStringList::AddObject(const std::string& text, intptr_t object) {
    // Duplicates are let in; IndexOf then finds the earliest of them.
    entries.push_back({text, object});
    return Count() - 1;
}

int TStringList::IndexOf(const std::string& text) const {
    for (size_t index = 0; index < entries.size(); ++index) {
        if (SameTextAscii(entries[index].text, text)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}
