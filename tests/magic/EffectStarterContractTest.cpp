// The effect starter's promise, kept by the game's factory (with the particle system over the
// magic fixture's world) and by the spell-class fixture's stand-in alike: a started effect answers
// the item of its main particle, which for some effects is one of the items it was given (the
// caster it fades, the lift platform, the summoned daemon), never an item of its own beside it.

#include "CastingWorld.h"
#include "SpellClassWorld.h"

#include "effects/Poof.h"
#include "magic/SpellEffectStarter.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using EffectStarterContract = CastingWorld;

// Which of the given items an answer is: "from", "to", or "other" (an item of its own, or none).
std::string givenItem(const Item* answer, const Item* from, const Item* to)
{
    if (answer && answer == from)
        return "from";
    if (answer && answer == to)
        return "to";
    return "other";
}

TEST_F(EffectStarterContract, TheStandInAnswersTheGivenItemWhereverTheGamesFactoryDoes)
{
    const int words[4] = {-1, -1, -1, -1};
    int driven = 0;
    for (int effect = 1; effect <= 145; ++effect) {
        if (effect > 47 && effect < 137)
            continue;
        for (int variant = 0; variant <= 12; ++variant) {
            SCOPED_TRACE("effect " + std::to_string(effect) + " variant " + std::to_string(variant));
            Item* to = world.add(CreatureType, {200, 0, 0});
            const std::string game = givenItem(SpellEffectStarter::itemToItem(effect, variant, avatar, to, words), avatar, to);
            EXPECT_EQ(givenItem(SpellClassWorld::effectItem(world, effect, variant, avatar, to), avatar, to), game)
                << "from an item to an item";
            const std::string gameAt = givenItem(SpellEffectStarter::atItem(effect, variant, to, words), to, nullptr);
            EXPECT_EQ(givenItem(SpellClassWorld::effectItem(world, effect, variant, to, nullptr), to, nullptr), gameAt)
                << "at an item";
            driven += game != "other";
            Poof::freeAll();
            Poof::initStatics();
        }
    }
    EXPECT_GT(driven, 0) << "no effect drives an item it was given: the cases test nothing";
}

} // namespace
