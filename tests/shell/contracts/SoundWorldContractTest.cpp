// The sound world's promises, kept by the game's world and by the null world the tests' worlds
// derive from (here the empty world: no avatar, camera or items). Both run with no game
// object over one shown item of the handle table. The null world knows no items: its item
// position is the derived world's head, and the case on a live item runs on the game's world only.

#include "audio/SoundWorld.h"
#include "shell/GameSoundWorld.h"
#include "tests/shell/OneItemLightFixture.h"
#include "tests/support/EmptySoundWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SoundWorldCase {
    const char* name;
    SoundWorld* (*world)();
    bool knowsItems;
};

GameSoundWorld gameSound;
EmptySoundWorld emptySound;

const SoundWorldCase soundWorlds[] = {
    {"GameSoundWorld", [] { return static_cast<SoundWorld*>(&gameSound); }, true},
    {"EmptySoundWorld", [] { return static_cast<SoundWorld*>(&emptySound); }, false},
};

class SoundWorldContract : public OneItemLightFixture, public ::testing::WithParamInterface<SoundWorldCase> {
protected:
    SoundWorld& world() { return *GetParam().world(); }
};

// A gone item has no flags, place, type, template, contents or sound, and nothing plays on it.
TEST_P(SoundWorldContract, AGoneItemHasNothing)
{
    SoundWorld& w = world();
    const ItemHandle gone;
    Vector3 position, facing;
    int templateId = -1;
    EXPECT_EQ(w.itemFlags(gone), 0u);
    EXPECT_FALSE(w.itemPosition(gone, &position, &facing));
    EXPECT_FALSE(w.itemHead(gone, &position, &facing));
    EXPECT_EQ(w.itemType(gone), -1);
    EXPECT_FALSE(w.associationTemplate(gone, &templateId));
    EXPECT_TRUE(w.itemContents(gone).empty());
    EXPECT_FALSE(w.itemSoundPlaying(gone));
    EXPECT_FALSE(w.playItemCategory(gone, "Door Open", "Doors", -1, false));
}

// A live item answers its own flag word, type and place in the world.
TEST_P(SoundWorldContract, ALiveItemAnswersItsFlagsTypeAndPlace)
{
    if (!GetParam().knowsItems)
        GTEST_SKIP() << "the null world knows no items: the tests' worlds answer for theirs";
    SoundWorld& w = world();
    item()->setType(3000);
    const ItemHandle handle(item());
    EXPECT_EQ(w.itemFlags(handle), item()->flags());
    EXPECT_EQ(w.itemType(handle), 3000);
    Vector3 position, facing;
    ASSERT_TRUE(w.itemPosition(handle, &position, &facing));
    const Vector3 stands = Vector3::fromPosition(item()->getWorldPosition());
    EXPECT_TRUE(position.x == stands.x && position.y == stands.y && position.z == stands.z);
}

INSTANTIATE_TEST_SUITE_P(Worlds, SoundWorldContract, ::testing::ValuesIn(soundWorlds),
                         [](const ::testing::TestParamInfo<SoundWorldCase>& info) { return std::string(info.param.name); });

} // namespace
