#include "core/IntArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IntArrayTest, AddKeepsValuesUniqueAndGrowsBy256)
{
    IntArray a;
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.getCapacity(), 0);
    EXPECT_EQ(a.add(7), 1);
    EXPECT_EQ(a.getCapacity(), 256);
    EXPECT_EQ(a.add(8), 2);
    EXPECT_EQ(a.add(7), 1) << "a value already present answers 1";
    EXPECT_EQ(a.getCount(), 2);

    for (int v = 100; a.getCount() < 255; ++v)
        a.add(v);
    EXPECT_EQ(a.getCapacity(), 256);
    EXPECT_EQ(a.add(-1), 256) << "the 256th value";
    EXPECT_EQ(a.getCapacity(), 512) << "grown before the 256th value went in";
    EXPECT_TRUE(a.contains(7));
    EXPECT_TRUE(a.contains(-1));
    EXPECT_EQ(a.indexOf(-1), 255);
    EXPECT_EQ(a.indexOf(12345), -1);
}

TEST(IntArrayTest, RemoveMovesTheLastValueIntoTheGap)
{
    const struct {
        int removed;
        int answer;
        std::vector<int> left;
    } cases[] = {
        {7, 0, {9, 8}},
        {8, 1, {7, 9}},
        {9, 2, {7, 8}},
        {5, -1, {7, 8, 9}},
    };
    for (const auto& c : cases) {
        IntArray a;
        a.add(7);
        a.add(8);
        a.add(9);
        EXPECT_EQ(a.remove(c.removed), c.answer) << c.removed;
        ASSERT_EQ(a.getCount(), static_cast<int>(c.left.size())) << c.removed;
        for (int i = 0; i < a.getCount(); ++i)
            EXPECT_EQ(a[i], c.left[static_cast<std::size_t>(i)]) << c.removed << " at " << i;
    }
}

TEST(IntArrayTest, ClearKeepsTheStorage)
{
    IntArray a;
    a.add(1);
    a.add(2);
    a.clear();
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.getCapacity(), 256);
    EXPECT_FALSE(a.contains(1));
    EXPECT_EQ(a.add(2), 1);
}

} // namespace
