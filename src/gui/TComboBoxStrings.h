#pragma once
// The item list of a combo box seen as a string list, so that the directory layer can fill
// it: each entry's attached integer rides along as the item's data.

#include <QComboBox>

#include "TStringList.h"

class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(QComboBox& box) : combo(box) {}

    int Count() const override { return combo.count(); }
    std::string Get(int index) const override;
    intptr_t Object(int index) const override;
    int AddObject(const std::string& text, intptr_t object) override;
    int IndexOf(const std::string& text) const override;
    void Clear() override { combo.clear(); }

private:
    QComboBox& combo;
};
