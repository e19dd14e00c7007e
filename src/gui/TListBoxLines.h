#pragma once
// Lines waiting to be shown, in a counted tree (a treap keyed by position): inserting a line
// at a position, or finding where a text goes in order, takes logarithmic time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TListBoxText.h"

class TListBoxLines {
public:
    TListBoxLines();
    ~TListBoxLines();
    TListBoxLines(const TListBoxLines&) = delete;
    TListBoxLines& operator=(const TListBoxLines&) = delete;

    int Count() const;
    // index must lie in 0..Count().
    void InsertAt(int index, TListBoxLine line);
    // Index of the first line ordered after text (Count() when there is none).
    int UpperBound(const TLineKey& key, const std::string& text) const;
    // Hands over every line in order and leaves the list empty; its nodes are kept for the
    // next lines.
    std::vector<TListBoxLine> TakeAll();
    void Clear();

private:
    struct TNode;
    template <typename TVisit>
    void InOrder(TVisit visit) const;
    std::vector<TNode*> Nodes() const;
    static int Size(const TNode* node);
    static void Split(TNode* tree, int count, TNode*& first, TNode*& rest);
    static TNode* Insert(TNode* tree, int index, TNode* node);
    uint32_t NextPriority();
    TNode* NewNode(TListBoxLine&& line);

    TNode* root = nullptr;
    std::vector<std::unique_ptr<TNode[]>> blocks;
    std::vector<TNode*> spare;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
};
