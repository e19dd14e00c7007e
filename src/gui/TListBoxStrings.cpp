/*
 * Hands the string list's calls to the model, publishing the waiting lines before a search or a
 * read by index.
 */
#include "TListBoxStrings.h"

#include <stdexcept>

int TListBoxStrings::AddObject(const std::string& text, intptr_t object) {
    return model->Add(text, object);
}

void TListBoxStrings::AppendObject(const std::string& text, intptr_t object) {
    model->Append(text, object);
}

int TListBoxStrings::IndexOf(const std::string& text) const {
    model->Publish();
    return model->IndexOf(text);
}

const TListBoxLine& TListBoxStrings::Line(int index) const {
    // Count() includes waiting lines, which become rows only through Publish below.
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list box index out of range");
    }
    model->Publish();
    return model->Row(index);
}
