// What the sound manager relies on of its SoundWorld about a character in the world, checked on the
// tests' empty world and on the game's world in the contract's game (with the sample sounds), with
// the player character: speech comes from its head, over where it stands, and the listener's
// head is that same head; a category played on it by template plays at it, and a name the sounds
// lack plays nothing.

#include <cmath>

#include <gtest/gtest.h>

#include "audio/SoundWorld.h"
#include "shell/GameApp.h"
#include "shell/GameSoundWorld.h"
#include "tests/support/Contract.h"
#include "tests/support/EmptySoundWorld.h"
#include "tests/tools/ContractGame.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace soundstagingcontract {

struct SoundStage {
    SoundWorld* w = nullptr;
    ItemHandle character;
};

void theHeadIsOverWhereItStandsAndIsTheListeners(SoundStage& s)
{
    Vector3 feet, head, facing, headFacing, listener;
    ASSERT_TRUE(s.w->itemPosition(s.character, &feet, &facing));
    ASSERT_TRUE(s.w->itemHead(s.character, &head, &headFacing));
    EXPECT_NEAR(head.x, feet.x, 1.0f);
    EXPECT_NEAR(head.y, feet.y, 1.0f);
    EXPECT_GT(head.z, feet.z + 32.0f) << "a character's head is a head's height over its feet";
    ASSERT_TRUE(s.w->avatarHead(&listener));
    EXPECT_NEAR(listener.x, head.x, 1.0f);
    EXPECT_NEAR(listener.y, head.y, 1.0f);
    EXPECT_NEAR(listener.z, head.z, 1.0f);
}

void aCategoryPlayedOnACharacterPlaysThere(SoundStage& s)
{
    EXPECT_FALSE(s.w->itemSoundPlaying(s.character));
    EXPECT_FALSE(s.w->playItemCategory(s.character, "Footfall - Grass", "No Such Template", -1, false));
    EXPECT_FALSE(s.w->playItemCategory(s.character, "No Such Category", "Footsteps", -1, false));
    EXPECT_FALSE(s.w->itemSoundPlaying(s.character)) << "a name the sounds lack played something";
    ASSERT_TRUE(s.w->playItemCategory(s.character, "Footfall - Grass", "Footsteps", -1, false));
    EXPECT_TRUE(s.w->itemSoundPlaying(s.character));
}

const contract::Promise<SoundStage> promises[] = {
    {"TheHeadIsOverWhereItStandsAndIsTheListeners",
     "it stands for a world with no items or avatar: tests that need a character answer for theirs",
     theHeadIsOverWhereItStandsAndIsTheListeners},
    {"ACategoryPlayedOnACharacterPlaysThere", "it plays nothing: tests that hear sounds record their own",
     aCategoryPlayedOnACharacterPlaysThere},
};

class SoundStagingContract : public ::testing::TestWithParam<contract::Case<SoundStage>> {};

TEST_P(SoundStagingContract, Holds)
{
    contract::runCase(GetParam(), [](contract::Side side, const contract::Promise<SoundStage>::Check& check) {
        if (side == contract::Side::StandIn) {
            EmptySoundWorld empty;
            SoundStage stage{&empty, {}};
            check(stage);
            return;
        }
        testsupport::runContractGame(
            [&] {
                ASSERT_NE(dynamic_cast<GameSoundWorld*>(soundWorld), nullptr) << "the game installed another sound world";
                SoundStage stage{soundWorld, ItemHandle(gameApp ? gameApp->getAvatar() : nullptr)};
                ASSERT_NE(stage.character.get(), nullptr);
                check(stage);
            },
            testsupport::ContractSounds::Sample);
    });
}

INSTANTIATE_TEST_SUITE_P(Promises, SoundStagingContract, ::testing::ValuesIn(contract::cases(promises)),
                         contract::CaseName());

} // namespace soundstagingcontract
