// The attribute tables and the default bone sets.

#include "motion/animation/AnimationAttributes.h"
#include "tests/motion/animation/AnimFixture.h"

#include <gtest/gtest.h>

namespace animtablestest {

using namespace animtest;

TEST(AnimTables, AnswerTheFirstRowOrTheDefault)
{
    const struct {
        std::int32_t id;
        std::uint8_t x, y, z, extra;
        std::uint32_t flags;
    } cases[] = {
        {173, 1, 0, 1, 0, 2}, {175, 0, 0, 1, 0, 2},  {184, 1, 0, 0, 0, 0}, {196, 0, 0, 0, 0, 3},
        {592, 1, 1, 0, 0, 0}, {208, 1, 1, 1, 1, 3},  {781, 1, 0, 1, 1, 0}, {853, 0, 0, 1, 1, 0},
        {968, 0, 1, 1, 0, 2}, {226, 1, 1, 1, 0, 1},  {5, 1, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint8_t x = 9, y = 9, z = 9, extra = 9;
        std::uint32_t flags = 9;
        getAnimationChannels(c.id, x, y, z);
        getAnimationExtraFlag(c.id, extra);
        getAnimationFlags(c.id, flags);
        EXPECT_EQ(x, c.x) << c.id;
        EXPECT_EQ(y, c.y) << c.id;
        EXPECT_EQ(z, c.z) << c.id;
        EXPECT_EQ(extra, c.extra) << c.id;
        EXPECT_EQ(flags, c.flags) << c.id;
    }
    std::int32_t rotation = 0, translation = 0;
    getAnimationBlend(215, rotation, translation);
    EXPECT_EQ(rotation, 50);
    EXPECT_EQ(translation, -1);
    getAnimationBlend(216, rotation, translation);
    EXPECT_EQ(rotation, 250);
}

class AnimBoneSets : public AnimTest {};

TEST_F(AnimBoneSets, SplitTheSkeletonByRegisteredNames)
{
    const BoneSet& upper = getUpperBoneSet();
    const BoneSet& lower = getLowerBoneSet();
    EXPECT_EQ(upper.count, 11);
    EXPECT_EQ(lower.count, 9);
    EXPECT_EQ(upper.ids[0], Torso);
    EXPECT_EQ(upper.ids[2], Head);
    EXPECT_EQ(lower.ids[1], Pelvis);
    EXPECT_EQ(lower.ids[8], 38);
    EXPECT_FALSE(upper.contains(Tail));
    EXPECT_FALSE(lower.contains(Tail));
}

} // namespace animtablestest
