#pragma once
// The lines of a list box seen as a string list, so that the directory layer can fill it.
// Reading by index sees every line: the view is told of the waiting lines first, so that its
// rows and the selection agree with the indexes handed out. Out-of-range indexes throw
// std::out_of_range, as in the plain string list.

#include "TListBoxModel.h"
#include "TStringList.h"

class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TListBoxModel& lines) : model(&lines) {}

    int Count() const override { return model->Count(); }
    std::string Get(int index) const override { return Line(index).text; }
    intptr_t Object(int index) const override { return Line(index).object; }
    // Appends, or while sorted inserts in order.
    int AddObject(const std::string& text, intptr_t object) override;
    // Costs no search: a sorted list files these lines when the batch is told to the view.
    void AppendObject(const std::string& text, intptr_t object) override;
    int IndexOf(const std::string& text) const override;
    void Clear() override { model->Clear(); }

private:
    const TListBoxLine& Line(int index) const;

    TListBoxModel* model;
};
