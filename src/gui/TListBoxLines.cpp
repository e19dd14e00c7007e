/*
 * Keeps the lines in a binary tree ordered by position, where a node's place follows from the
 * subtree sizes and no node stores an index. An insertion walks down by those sizes, and a random
 * priority per node, never lower than its children's, keeps the tree shallow. Nodes belong to the
 * blocks and move between the tree and the spares until the list is destroyed.
 */
#include "TListBoxLines.h"

#include <utility>

// Each node counts its left subtree, so the way down reads no node off the path.
struct TListBoxLines::TNode {
    TLineKey key;
    TNode* left = nullptr;
    TNode* right = nullptr;
    int size = 1;
    int leftSize = 0;
    uint32_t priority = 0;
    TListBoxLine line;
};

namespace {

constexpr size_t kNodesPerBlock = 256;

}  // namespace

TListBoxLines::TListBoxLines() = default;
// Defined here because freeing the blocks needs the complete TNode.
TListBoxLines::~TListBoxLines() = default;

// Nodes come from blocks and go back to the spares, so lines passing through cost no
// allocation of their own.
TListBoxLines::TNode* TListBoxLines::NewNode(TListBoxLine&& line) {
    if (spare.empty()) {
        blocks.push_back(std::make_unique<TNode[]>(kNodesPerBlock));
        // Pushed backwards, so that the block's nodes are handed out from its first on.
        for (size_t i = kNodesPerBlock; i-- > 0;) {
            spare.push_back(&blocks.back()[i]);
        }
    }
    TNode* node = spare.back();
    spare.pop_back();
    // Reads the text before the move below empties the line.
    node->key = TLineKey(line.text);
    node->left = node->right = nullptr;
    node->size = 1;
    node->leftSize = 0;
    node->priority = NextPriority();
    node->line = std::move(line);
    return node;
}

int TListBoxLines::Size(const TNode* node) {
    return node != nullptr ? node->size : 0;
}

void TListBoxLines::Split(TNode* tree, int count, TNode*& first, TNode*& rest) {
    if (tree == nullptr) {
        first = rest = nullptr;
        return;
    }
    // Taken from the counts before the recursion changes the left subtree, so the right child
    // isn't read.
    int rightSize = tree->size - 1 - tree->leftSize;
    if (tree->leftSize < count) {
        // With 3 lines to the left and count 5, this node is the fourth line and goes to first,
        // and 5 - 3 - 1 = 1 more comes from its right.
        Split(tree->right, count - tree->leftSize - 1, tree->right, rest);
        first = tree;
        tree->size = 1 + tree->leftSize + Size(tree->right);
    } else {
        Split(tree->left, count, first, tree->left);
        rest = tree;
        tree->leftSize = Size(tree->left);
        tree->size = 1 + tree->leftSize + rightSize;
    }
}

// Goes down to where the new node's priority puts it, counting it in every node passed,
// and splits only the subtree there.
TListBoxLines::TNode* TListBoxLines::Insert(TNode* tree, int index, TNode* node) {
    if (tree == nullptr) {
        return node;
    }
    if (node->priority > tree->priority) {
        Split(tree, index, node->left, node->right);
        node->leftSize = Size(node->left);
        node->size = 1 + node->leftSize + Size(node->right);
        return node;
    }
    ++tree->size;
    // An index equal to leftSize puts the line just before this node; with leftSize 3, index 5
    // becomes 1 on the right.
    if (index <= tree->leftSize) {
        ++tree->leftSize;
        tree->left = Insert(tree->left, index, node);
    } else {
        tree->right = Insert(tree->right, index - tree->leftSize - 1, node);
    }
    return tree;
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
        // Read before the visit, so that visit may change the node.
        TNode* next = node->right;
        visit(node);
        node = next;
    }
}

std::vector<TListBoxLines::TNode*> TListBoxLines::Nodes() const {
    std::vector<TNode*> nodes;
    nodes.reserve(Count());
    InOrder([&](TNode* node) { nodes.push_back(node); });
    return nodes;
}

int TListBoxLines::Count() const {
    return Size(root);
}

void TListBoxLines::InsertAt(int index, TListBoxLine line) {
    root = Insert(root, index, NewNode(std::move(line)));
}

int TListBoxLines::UpperBound(const TLineKey& key, const std::string& text) const {
    int index = 0;
    for (const TNode* node = root; node != nullptr;) {
        // Equal lines send the search right, so a new line lands after its equals; the lines must
        // already be in order.
        if (CompareLines(key, text, node->key, node->line.text) < 0) {
            node = node->left;
        } else {
            index += node->leftSize + 1;
            node = node->right;
        }
    }
    return index;
}

std::vector<TListBoxLine> TListBoxLines::TakeAll() {
    std::vector<TListBoxLine> taken;
    taken.reserve(Count());
    for (TNode* node : Nodes()) {
        taken.push_back(std::move(node->line));
        // The node still holds its old key and links; NewNode overwrites them on reuse.
        spare.push_back(node);
    }
    root = nullptr;
    return taken;
}

void TListBoxLines::Clear() {
    for (TNode* node : Nodes()) {
        // Lets go of the line now, as a spare node may stay unused for long.
        node->line = TListBoxLine();
        spare.push_back(node);
    }
    root = nullptr;
}
