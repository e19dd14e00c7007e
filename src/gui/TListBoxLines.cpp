#include "TListBoxLines.h"

#include <algorithm>
#include <vector>

struct TListBoxLines::TNode {
    TLine line;
    uint32_t priority;
    int size = 1;
    TNode* left = nullptr;
    TNode* right = nullptr;
};

int CompareTextAscii(const std::string& a, const std::string& b) {
    auto fold = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
    };
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        int difference = fold(a[i]) - fold(b[i]);
        if (difference != 0) {
            return difference;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

TListBoxLines::~TListBoxLines() {
    Clear();
}

int TListBoxLines::Size(const TNode* node) {
    return node != nullptr ? node->size : 0;
}

void TListBoxLines::Update(TNode* node) {
    node->size = 1 + Size(node->left) + Size(node->right);
}

void TListBoxLines::Split(TNode* tree, int count, TNode*& first, TNode*& rest) {
    if (tree == nullptr) {
        first = rest = nullptr;
    } else if (Size(tree->left) < count) {
        Split(tree->right, count - Size(tree->left) - 1, tree->right, rest);
        first = tree;
        Update(first);
    } else {
        Split(tree->left, count, first, tree->left);
        rest = tree;
        Update(rest);
    }
}

TListBoxLines::TNode* TListBoxLines::Merge(TNode* first, TNode* rest) {
    if (first == nullptr || rest == nullptr) {
        return first != nullptr ? first : rest;
    }
    if (first->priority > rest->priority) {
        first->right = Merge(first->right, rest);
        Update(first);
        return first;
    }
    rest->left = Merge(first, rest->left);
    Update(rest);
    return rest;
}

// Priorities from a splitmix generator: the tree's expected depth stays logarithmic
// whatever order the lines arrive in.
uint32_t TListBoxLines::NextPriority() {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

template <typename TVisit>
void TListBoxLines::InOrder(TVisit visit) const {
    std::vector<TNode*> pending;
    TNode* node = root;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            pending.push_back(node);
            node = node->left;
        }
        node = pending.back();
        pending.pop_back();
        TNode* next = node->right;
        if (!visit(node)) {
            return;
        }
        node = next;
    }
}

int TListBoxLines::Count() const {
    return Size(root);
}

const TListBoxLines::TLine& TListBoxLines::At(int index) const {
    const TNode* node = root;
    while (true) {
        int leftSize = Size(node->left);
        if (index < leftSize) {
            node = node->left;
        } else if (index == leftSize) {
            return node->line;
        } else {
            index -= leftSize + 1;
            node = node->right;
        }
    }
}

void TListBoxLines::InsertAt(int index, const std::string& text, intptr_t object) {
    auto* node = new TNode{{text, object}, NextPriority()};
    TNode* first = nullptr;
    TNode* rest = nullptr;
    Split(root, index, first, rest);
    root = Merge(Merge(first, node), rest);
}

int TListBoxLines::UpperBound(const std::string& text) const {
    int index = 0;
    for (const TNode* node = root; node != nullptr;) {
        if (CompareTextAscii(text, node->line.text) < 0) {
            node = node->left;
        } else {
            index += Size(node->left) + 1;
            node = node->right;
        }
    }
    return index;
}

int TListBoxLines::LowerBound(const std::string& text) const {
    int index = 0;
    for (const TNode* node = root; node != nullptr;) {
        if (CompareTextAscii(node->line.text, text) < 0) {
            index += Size(node->left) + 1;
            node = node->right;
        } else {
            node = node->left;
        }
    }
    return index;
}

int TListBoxLines::Find(const std::string& text) const {
    int index = 0;
    int found = -1;
    InOrder([&](const TNode* node) {
        if (CompareTextAscii(node->line.text, text) == 0) {
            found = index;
            return false;
        }
        ++index;
        return true;
    });
    return found;
}

void TListBoxLines::SortAll() {
    std::vector<TNode*> nodes;
    nodes.reserve(Count());
    InOrder([&](TNode* node) {
        nodes.push_back(node);
        return true;
    });
    std::stable_sort(nodes.begin(), nodes.end(), [](const TNode* a, const TNode* b) {
        return CompareTextAscii(a->line.text, b->line.text) < 0;
    });
    root = nullptr;
    for (TNode* node : nodes) {
        node->left = node->right = nullptr;
        node->size = 1;
        root = Merge(root, node);
    }
}

void TListBoxLines::Clear() {
    std::vector<TNode*> nodes;
    InOrder([&](TNode* node) {
        nodes.push_back(node);
        return true;
    });
    for (TNode* node : nodes) {
        delete node;
    }
    root = nullptr;
}
