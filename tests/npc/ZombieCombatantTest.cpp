// Zombies: timed strikes only when the sight check is due, the collapse that ends in the split
// into two charmed parts (once), the records of both classes and the controller's walk tables.

#include "creatures/ZombieCombatant.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "creatures/ZombieMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/RandomRolls.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

namespace zombiecombat {

constexpr int Zombie = 64;
constexpr int Foe = 65;

struct Cast {
    int spell;
    Item* caster;
    Item* target;
    std::uint32_t parameter;
};
std::vector<Cast> casts;

struct TestZombie : ZombieCombatant {
    using ZombieCombatant::ZombieCombatant;
    bool decideAction(bool, bool) override { return target != -1; }
    bool canSee(int) const override { return true; }
    bool isFacing(int, float) const override { return true; }
};

class ZombieCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Zombie, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Zombie, Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Zombie].creatureType = 8;
        combat.adoptCombatant(new Combatant(Foe));
        zombie = static_cast<TestZombie*>(combat.adoptCombatant(new TestZombie(Zombie)));
        zombie->resetCombatState();
        zombie->target = Foe;
        casts.clear();
        CreatureSpellCaster::cast = [](Item* caster, int spell, Item* target, std::uint32_t parameter, int, int) {
            casts.push_back({spell, caster, target, parameter});
            return CreatureCast{};
        };
        seedRandom15(9);
    }
    void TearDown() override
    {
        CreatureSpellCaster::cast = nullptr;
        processTable().killAll();
        combat.reset();
        NpcWorld::TearDown();
    }
    // The items of the type within 50 units of the zombie's place.
    static std::vector<Item*> itemsOfType(int type)
    {
        std::vector<Item*> found;
        ItemSearch search;
        for (Item* item = search.startInRect(WorldPoint(2000, 3000, 0), 50, ItemSearch::fullOnly); item;
             item = search.next())
            if (item->type() == type)
                found.push_back(item);
        return found;
    }

    CombatSystem combat;
    TestZombie* zombie = nullptr;
};

TEST_F(ZombieCombatantTest, AZombieStrikesOnlyWhenItsSightCheckIsDueAndItsTimerHasRunOut)
{
    struct Case {
        const char* name;
        std::int32_t cooldown, timer;
        float distance;
        bool strikes;
    };
    for (const Case c : {Case{"all due", 0, 0, 20.0f, true}, Case{"no sight check", 2, 0, 10.0f, false},
                         Case{"timer running", 0, 1, 10.0f, false}, Case{"too far", 0, 0, 20.5f, false}}) {
        zombie->scanCooldown = c.cooldown;
        zombie->attackTimer = c.timer;
        EXPECT_EQ(zombie->canStrike(c.distance), c.strikes) << c.name;
    }
    zombie->action = ZombieCombatant::Walking;
    zombie->scanCooldown = 0;
    EXPECT_FALSE(zombie->canStrike(5.0f)) << "not while walking";
    zombie->action = ZombieCombatant::Free;

    zombie->attack();
    EXPECT_GE(zombie->attackTimer, 2000);
    EXPECT_LE(zombie->attackTimer, 4000);
    EXPECT_EQ(zombie->action, ZombieCombatant::Free) << "a strike clip that cannot play holds nothing";
    zombie->action = ZombieCombatant::Attacking;
    zombie->currentAnimation = 873;
    zombie->onAnimEnd(873);
    EXPECT_EQ(zombie->action, ZombieCombatant::Free);
    const std::int32_t timer = zombie->attackTimer;
    zombie->combatStep(500);
    EXPECT_EQ(zombie->attackTimer, timer - 500);
}

TEST_F(ZombieCombatantTest, AHitReactsByTheFlagOrRollElseOnlyWhenTheAvatarHasNotAttacked)
{
    struct Case {
        bool byAvatar;
        int value, roll;
        bool reacts;
    };
    const Case cases[] = {
        {true, 1, 0, true},   {true, 0, 50, true},  {true, 0, 49, false},
        {false, 0, 49, true}, {false, 0, 50, true},
    };
    for (const Case& c : cases) {
        zombie->action = ZombieCombatant::Free;
        zombie->intent = ZombieCombatant::StrikeDue; // a reaction drops it
        zombie->attackedByAvatar = c.byAvatar ? 1 : 0;
        // The base reaction's blood rolls come first: none with no damage.
        nextRollIs(0, 100, c.roll);
        zombie->onDamaged(nullptr, 0, 0, c.value, 0, 0);
        EXPECT_EQ(zombie->intent == ZombieCombatant::None, c.reacts)
            << "by avatar " << c.byAvatar << " value " << c.value << " roll " << c.roll;
    }
}

TEST_F(ZombieCombatantTest, AKilledZombieFallsApartOnceAfterItsCollapseIntoTwoCharmedParts)
{
    zombie->die();
    EXPECT_EQ(zombie->action, ZombieCombatant::Dying);
    EXPECT_TRUE(zombie->keepWhenDown());
    zombie->intent = ZombieCombatant::None; // as while the collapse plays
    zombie->combatStep(16);
    EXPECT_TRUE(itemsOfType(ZombieCombatant::FirstPartType).empty()) << "not before the collapse has ended";
    zombie->onAnimEnd(ZombieCombatant::CollapseAnimation);
    EXPECT_EQ(zombie->intent, ZombieCombatant::FallApart);
    zombie->combatStep(16);
    const std::vector<Item*> first = itemsOfType(ZombieCombatant::FirstPartType);
    const std::vector<Item*> second = itemsOfType(ZombieCombatant::SecondPartType);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const Quaternion o = zombie->bodyItem()->getOrientation();
    for (Item* part : {first[0], second[0]}) {
        const Quaternion q = part->getOrientation();
        EXPECT_NEAR(q.w, o.w, 1e-5f);
        EXPECT_NEAR(q.z, o.z, 1e-5f);
        EXPECT_TRUE(part->flags() & Item::flagSolid);
    }
    ASSERT_EQ(casts.size(), 2u);
    for (const Cast& c : casts) {
        EXPECT_EQ(c.spell, ZombieCombatant::CharmSpell);
        EXPECT_EQ(c.target, npcs->liveItem(Foe));
        EXPECT_EQ(c.parameter, 1u);
    }
    EXPECT_EQ(zombie->splitDone, 1);
    EXPECT_FALSE(zombie->keepWhenDown());
    EXPECT_TRUE(npcTable[Zombie].stateFlags & NPCStateFlag::DestroyBodyWithCombatant);
    zombie->intent = ZombieCombatant::FallApart;
    zombie->combatStep(16);
    EXPECT_EQ(itemsOfType(ZombieCombatant::FirstPartType).size(), 1u) << "never twice";
}

TEST_F(ZombieCombatantTest, WithoutATargetThePartsSimplyStand)
{
    zombie->target = -1;
    zombie->die();
    zombie->onAnimEnd(ZombieCombatant::CollapseAnimation);
    zombie->combatStep(16);
    EXPECT_EQ(itemsOfType(ZombieCombatant::SecondPartType).size(), 1u);
    EXPECT_TRUE(casts.empty());
}

TEST_F(ZombieCombatantTest, RecordsRoundTripAndLaterOrBadOnesAreRefusedOrMended)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    zombie->attackTimer = 1234;
    zombie->action = ZombieCombatant::Attacking;
    zombie->intent = ZombieCombatant::StrikeDue;
    zombie->splitDone = 1;
    ASSERT_TRUE(zombie->save(file));
    std::rewind(file);
    ZombieCombatant copy(Zombie);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.attackTimer, 1234);
    EXPECT_EQ(copy.action, ZombieCombatant::Attacking);
    EXPECT_EQ(copy.intent, ZombieCombatant::StrikeDue);
    EXPECT_EQ(copy.splitDone, 1);

    ZombiePartCombatant part(Zombie);
    part.strikeDistance = 33.0f;
    part.action = 77; // outside the machine
    std::rewind(file);
    ASSERT_TRUE(part.save(file));
    std::rewind(file);
    ZombiePartCombatant partCopy(Zombie);
    ASSERT_TRUE(partCopy.load(file));
    EXPECT_FLOAT_EQ(partCopy.strikeDistance, 33.0f);
    EXPECT_EQ(partCopy.action, ZombieCombatant::Free);

    // Version 3 is refused, and so is a record cut short.
    std::rewind(file);
    Combatant plain(Zombie);
    ASSERT_TRUE(plain.save(file));
    const std::int32_t later[] = {3, 0, 0, 0};
    std::fwrite(later, sizeof later, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));
    std::FILE* shortFile = std::tmpfile();
    ASSERT_TRUE(plain.save(shortFile));
    const std::int32_t cut[] = {2, 5};
    std::fwrite(cut, sizeof cut, 1, shortFile);
    std::rewind(shortFile);
    SaveStream::error = false;
    EXPECT_FALSE(copy.load(shortFile));
    std::fclose(shortFile);
    std::fclose(file);
    SaveStream::error = false;
}

TEST_F(ZombieCombatantTest, TheControllerWalksOnTheTableOfItsCreatureTypeAndTheFactoryMakesBoth)
{
    processTable().setRegistrationEnabled(false);
    ZombieMovementController con;
    processTable().setRegistrationEnabled(true);
    EXPECT_STREQ(con.getName(), "ZombieMovementController");
    EXPECT_EQ(con.getProcType(), 211);
    for (const auto& [type, walk] : {std::pair{8, 872}, std::pair{47, 881}, std::pair{48, 888}}) {
        con.setTravelAnimationsForCreature(type);
        con.setTravelType(QOMovementCon::WALK, true);
        con.selectAnimation(walk);
        EXPECT_EQ(con.pendingAnimation(), walk);
        EXPECT_GT(con.targetSpeed(), 0.0f) << type;
    }
    for (const auto& [type, name] : {std::pair{8, "ZombieCombatant"}, std::pair{47, "ZombiePartCombatant"},
                                     std::pair{48, "ZombiePartCombatant"}}) {
        std::unique_ptr<Combatant> made(buildCombatant(type, Zombie));
        EXPECT_NE(dynamic_cast<ZombieCombatant*>(made.get()), nullptr);
        EXPECT_EQ(dynamic_cast<ZombiePartCombatant*>(made.get()) != nullptr, type != 8);
        EXPECT_STREQ(combatantClassName(type), name);
    }
}

} // namespace
