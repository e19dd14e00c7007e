// The memory tree's index of children by value: after any order of removals, each child left
// is found by its typed name, and by its typeless one where that fits no other, each removed
// one is not, and the children that share a value are those marked so.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "memory/TMemoryArena.h"
#include "memory/TMemoryTree.h"

namespace {

struct TChild {
    TRdn rdn;
    TMemoryEntry* entry = nullptr;
    bool live = true;
};

TEST(MemoryTree, ChildrenAreFoundByValueThroughAnyOrderOfRemovals) {
    TMemoryTree tree;
    TMemoryEntry* parent = tree.Add(tree.Root(), TRdn{"O", "Acme"}, "organization");
    ASSERT_NE(parent, nullptr);
    // Values in both letter cases and under two types, so that some share a value; a
    // multi-valued name whose key reads like a single value with a plus.
    std::vector<TChild> children;
    for (int i = 0; i < 600; ++i) {
        std::string value = (i % 3 == 0 ? "User" : "user") + std::to_string(i / 2);
        children.push_back(TChild{TRdn{i % 2 == 0 ? "CN" : "UID", value}});
    }
    children.push_back(TChild{TRdn{"CN", "a+b"}});
    children.push_back(TChild{TRdn{"CN", "a", {TAva{"UID", "b"}}}});
    for (TChild& child : children) {
        child.entry = tree.Add(parent, child.rdn, "inetOrgPerson");
        ASSERT_NE(child.entry, nullptr) << child.rdn.value;
    }
    EXPECT_EQ(tree.Add(parent, TRdn{"CN", "USER0"}, "inetOrgPerson"), nullptr);

    std::mt19937 random(7);
    std::vector<size_t> order(children.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    for (size_t step = 0; step < order.size(); ++step) {
        TChild& gone = children[order[step]];
        tree.Remove(gone.entry);
        gone.live = false;
        if (step % 37 != 0 && step + 1 != order.size()) {
            continue;  // checked every so often: the whole check is quadratic
        }
        for (const TChild& child : children) {
            SCOPED_TRACE(FormatRdn(child.rdn, false));
            TMemoryEntry* found = nullptr;
            TDottedName typed = {child.rdn, TRdn{"O", "Acme"}};
            ASSERT_EQ(tree.Find(typed, found) == 0, child.live);
            if (!child.live) {
                continue;
            }
            EXPECT_EQ(found, child.entry);
            int sharing = 0;
            for (const TChild& other : children) {
                sharing += other.live && RdnValueKey(other.rdn) == RdnValueKey(child.rdn) ? 1 : 0;
            }
            EXPECT_EQ(child.entry->sharesValue, sharing > 1);
            // Without types the name may fit others too: then it names none.
            TRdn typeless = child.rdn;
            typeless.type.clear();
            for (TAva& part : typeless.more) {
                part.type.clear();
            }
            int fitting = 0;
            for (const TChild& other : children) {
                fitting += other.live && RdnFits(typeless, other.rdn) ? 1 : 0;
            }
            EXPECT_EQ(tree.Find({typeless, TRdn{"", "Acme"}}, found) == 0, fitting == 1);
        }
    }
    EXPECT_FALSE(parent->HasChildren());
}

// Blocks from the third on are made ahead on a thread; each item must still be its own.
TEST(MemoryArena, ItemsOfManyBlocksAreEachTheirOwn) {
    TBlockArena<size_t> arena(100);
    std::vector<size_t*> items;
    for (size_t i = 0; i < 5000; ++i) {
        items.push_back(arena.New());
        EXPECT_EQ(*items.back(), 0u);
        *items.back() = i;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(*items[i], i);
    }
}

TEST(MemoryArena, TablesGivenBackAreTakenAgainAndTablesInUseNeverMeet) {
    TTablePool pool;
    // Sizes on both sides of the largest pooled one, given back in turns as a growing table's.
    std::vector<std::pair<size_t*, size_t>> live;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t count = 1; count <= 128 * 1024; count *= 2) {
            auto* table = static_cast<size_t*>(pool.Take(count * sizeof(size_t)));
            for (size_t i = 0; i < count; ++i) {
                table[i] = count;
            }
            live.emplace_back(table, count);
        }
        for (size_t i = round % 2; i < live.size(); i += 2) {
            pool.Give(live[i].first, live[i].second * sizeof(size_t));
            live[i].first = nullptr;
        }
        std::erase_if(live, [](const auto& table) { return table.first == nullptr; });
    }
    for (const auto& [table, count] : live) {
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(table[i], count);
        }
    }
    // Tables over the pooled sizes are their holder's, as a vector's are: handed back.
    for (const auto& [table, count] : live) {
        pool.Give(table, count * sizeof(size_t));
    }
}

}  // namespace
