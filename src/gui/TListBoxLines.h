#pragma once
// The lines of a list box in a counted tree (a treap keyed by position): inserting a line
// at a position or in order, and finding a line by position, each take logarithmic time
// however many lines are already there.

#include <cstdint>
#include <string>

// Orders two texts byte by byte with the ASCII letters folded to upper case.
int CompareTextAscii(const std::string& a, const std::string& b);

class TListBoxLines {
public:
    struct TLine {
        std::string text;
        intptr_t object;
    };

    TListBoxLines() = default;
    ~TListBoxLines();
    TListBoxLines(const TListBoxLines&) = delete;
    TListBoxLines& operator=(const TListBoxLines&) = delete;

    int Count() const;
    // index must lie in 0..Count()-1.
    const TLine& At(int index) const;
    // index must lie in 0..Count().
    void InsertAt(int index, const std::string& text, intptr_t object);
    // Index of the first line not ordered before text (Count() when there is none).
    int LowerBound(const std::string& text) const;
    // Index of the first line ordered after text (Count() when there is none).
    int UpperBound(const std::string& text) const;
    // Index of the first line equal to text ignoring ASCII case, or -1; a linear search.
    int Find(const std::string& text) const;
    // Puts every line in order; lines that compare equal keep their order.
    void SortAll();
    void Clear();

private:
    struct TNode;
    static int Size(const TNode* node);
    static void Update(TNode* node);
    static void Split(TNode* tree, int count, TNode*& first, TNode*& rest);
    static TNode* Merge(TNode* first, TNode* rest);
    template <typename TVisit>
    void InOrder(TVisit visit) const;
    uint32_t NextPriority();

    TNode* root = nullptr;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
};
