/*
 * Checks a pooled list of entries matched by key, masked bits and tag, first for page growth,
 * lookup and toggling, then for removal during a walk.
 */
#include "motion/SelectionManager.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectionManagerTest, PoolSearchesAndToggles)
{
    SelectionManager m;
    for (int i = 0; i < 256; ++i)
        m.takeNode();
    EXPECT_EQ(m.pageCount(), 1);
    m.takeNode();
    EXPECT_EQ(m.pageCount(), 2);

    SelectionManager s;
    s.add(100, 15, 7);
    s.add(200, 0x1000F, 8);
    // The mask keeps the low 16 bits, so the stored 0x1000F compares as 0x000F, which is 15.
    EXPECT_NE(s.find(200, 15, SelectionManager::AnyTag, 0xFFFF), nullptr);
    EXPECT_EQ(s.find(200, 15, 7, 0xFFFF), nullptr);
    EXPECT_NE(s.find(100, 15, 7, 0xFFFF), nullptr);
    EXPECT_EQ(s.toggle(300, 0x10005, 1, 0xFFFF), 1);
    // The full mask proves that toggle stored 0x10005 & 0xFFFF = 5 rather than the bits it was
    // given.
    EXPECT_EQ(s.find(300, 5, 1, 0xFFFFFFFF)->bits, 5u);
    EXPECT_EQ(s.toggle(300, 5, 1, 0xFFFF), 0);
    EXPECT_EQ(s.count(), 2);
    s.addUnique(100, 15, 7, 0xFFFF);
    EXPECT_EQ(s.count(), 2);
    s.removeAllByTag(8);
    EXPECT_EQ(s.count(), 1);
}

TEST(SelectionManagerTest, WalkGoesOnAfterTheEntryUnderTheCursorIsRemoved)
{
    SelectionManager s;
    for (std::uintptr_t key : {1u, 2u, 3u, 4u})
        s.add(key, 15, 0);
    s.add(9, 3, 0); // another kind, not walked
    int seen = 0;
    for (SelectionManager::Node* n = s.findFirst(15, 0xFFFF); n; n = s.findNext()) {
        ++seen;
        // This removes the node the walk stands on, so findNext must not depend on it.
        s.remove(n->key, 15, 0, 0xFFFF);
    }
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.findFirstByTag(0)->key, 9u);
    EXPECT_EQ(s.findNextByTag(), nullptr);
}

} // namespace
