// Zombies: timed strikes only when the sight check is due, the collapse that ends in the split
// into two charmed parts (once), the records of both classes and the controller's walk tables.

#include "creatures/ZombieCombatant.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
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
    // What the zombie makes of its foe: facing it or not, and how far off it stands.
    bool isFacing(int, float) const override { return facing; }
    float distanceTo(int, bool, bool) const override { return foeDistance; }
    bool facing = true;
    float foeDistance = 300.0f;
};

// Writes the zombie's record, patches int32 words at their offsets and reads it into the other.
template <typename Z>
bool zombieReload(const Z& from, Z& into, std::initializer_list<std::pair<long, std::int32_t>> patches = {})
{
    std::FILE* file = std::tmpfile();
    SaveStreamScope scope(file);
    bool ok = from.save(file);
    for (const auto& [at, word] : patches) {
        std::fseek(file, at, SEEK_SET);
        std::fwrite(&word, 4, 1, file);
    }
    std::rewind(file);
    ok = ok && into.load(file);
    std::fclose(file);
    return ok;
}

// Offsets in the records: the clip that runs, the zombie's action and intent, the part's reach and
// action.
constexpr long ClipAt = 24;
constexpr long ZombieActionAt = static_cast<long>(Combatant::recordSize) + 9;
constexpr long ZombieIntentAt = ZombieActionAt + 4;
constexpr long PartActionAt = static_cast<long>(Combatant::recordSize) + 12;
constexpr long PartReachAt = static_cast<long>(Combatant::recordSize) + 8;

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
        zombie->engage(false);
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
    // Frames of the combat system run while the zombie turns toward its foe (and so checks nothing)
    // until its next sight check is due.
    void awaitSightCheck(std::uint32_t frame = 16)
    {
        zombie->facing = false;
        for (int n = 0; n < 10 && zombie->scanCooldown > 0; ++n)
            combat.update(frame);
        zombie->facing = true;
        ASSERT_EQ(zombie->scanCooldown, 0);
    }
    // Facing its foe within reach with its timer run out, the zombie makes its strike due.
    void bringStrikeDue()
    {
        awaitSightCheck();
        zombie->foeDistance = 10.0f;
        zombie->combatStep(16);
        ASSERT_EQ(zombie->intent, ZombieCombatant::StrikeDue);
        ASSERT_EQ(zombie->action, ZombieCombatant::Free);
    }

    CombatSystem combat;
    TestZombie* zombie = nullptr;
};

TEST_F(ZombieCombatantTest, AZombieStrikesOnlyWhenItsSightCheckIsDueAndItsTimerHasRunOut)
{
    // Newly in combat, its first sight check is due and its timer has not run.
    EXPECT_TRUE(zombie->canStrike(20.0f)) << "all due";
    EXPECT_FALSE(zombie->canStrike(10.0f)) << "no sight check: the last one was just made";
    awaitSightCheck();
    EXPECT_FALSE(zombie->canStrike(20.5f)) << "too far";

    // A strike sets the timer; frames (five of 400 ms to the next check) run it down to 1 ms, then
    // to its end.
    nextRollIs(2000, 4000, 2001);
    zombie->attack();
    EXPECT_EQ(zombie->attackTimer, 2001);
    EXPECT_EQ(zombie->action, ZombieCombatant::Free) << "a strike clip that cannot play holds nothing";
    awaitSightCheck(400);
    ASSERT_EQ(zombie->attackTimer, 1);
    EXPECT_FALSE(zombie->canStrike(10.0f)) << "timer running";
    awaitSightCheck(1);
    ASSERT_EQ(zombie->attackTimer, 0);
    EXPECT_TRUE(zombie->canStrike(20.0f)) << "all due again";

    // A walking zombie does not strike, and the end of its walk frees it. (Walks cannot run in
    // this world: a zombie saved on its way stands for one.)
    TestZombie walking(Zombie);
    ASSERT_TRUE(zombieReload<ZombieCombatant>(*zombie, walking, {{ZombieActionAt, ZombieCombatant::Walking}}));
    ASSERT_EQ(walking.scanCooldown, 0);
    EXPECT_FALSE(walking.canStrike(5.0f)) << "not while walking";
    walking.resetAttacks(false); // the walk ends
    EXPECT_EQ(walking.action, ZombieCombatant::Free);

    // A zombie saved in the middle of its strike is freed by the clip's end after the load.
    TestZombie copy(Zombie);
    ASSERT_TRUE(zombieReload<ZombieCombatant>(
        *zombie, copy, {{ClipAt, 873}, {ZombieActionAt, ZombieCombatant::Attacking}}));
    ASSERT_EQ(copy.action, ZombieCombatant::Attacking);
    copy.onAnimEnd(873);
    EXPECT_EQ(copy.action, ZombieCombatant::Free);

    nextRollIs(2000, 4000, 3000);
    zombie->attack();
    zombie->combatStep(500);
    EXPECT_EQ(zombie->attackTimer, 2500);
}

TEST_F(ZombieCombatantTest, AHitReactsByTheFlagOrRollElseOnlyWhenTheAvatarHasNotAttacked)
{
    struct Case {
        bool byAvatar;
        int value, roll;
        bool reacts;
    };
    const Case cases[] = {
        {false, 0, 49, true}, {false, 0, 50, true}, {true, 1, 0, true},
        {true, 0, 50, true},  {true, 0, 49, false},
    };
    Combatant avatar(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by avatar " << c.byAvatar << " value " << c.value << " roll " << c.roll);
        // Once the avatar has dealt it a blow, the zombie remembers it.
        if (c.byAvatar && !zombie->attackedByAvatar)
            zombie->onDamaged(&avatar, 0, 0, 1, 0, 0);
        ASSERT_EQ(zombie->attackedByAvatar != 0, c.byAvatar);
        bringStrikeDue(); // a reaction drops it
        // The base reaction's blood rolls come first: none with no damage.
        nextRollIs(0, 100, c.roll);
        zombie->onDamaged(nullptr, 0, 0, c.value, 0, 0);
        EXPECT_EQ(zombie->intent == ZombieCombatant::None, c.reacts);
    }
}

TEST_F(ZombieCombatantTest, AKilledZombieFallsApartOnceAfterItsCollapseIntoTwoCharmedParts)
{
    zombie->die();
    EXPECT_EQ(zombie->action, ZombieCombatant::Dying);
    EXPECT_TRUE(zombie->keepWhenDown());
    // Its collapse cannot play here: a zombie saved while it played comes back still collapsing.
    ASSERT_EQ(zombie->intent, ZombieCombatant::FallApart);
    TestZombie collapsing(Zombie);
    ASSERT_TRUE(zombieReload<ZombieCombatant>(
        *zombie, collapsing, {{ClipAt, ZombieCombatant::CollapseAnimation}, {ZombieIntentAt, ZombieCombatant::None}}));
    ASSERT_EQ(collapsing.intent, ZombieCombatant::None);
    ASSERT_TRUE(zombieReload<ZombieCombatant>(collapsing, *zombie));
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
    // A late end of the collapse asks again.
    zombie->onAnimEnd(ZombieCombatant::CollapseAnimation);
    ASSERT_EQ(zombie->intent, ZombieCombatant::FallApart);
    zombie->combatStep(16);
    EXPECT_EQ(itemsOfType(ZombieCombatant::FirstPartType).size(), 1u) << "never twice";
}

TEST_F(ZombieCombatantTest, WithoutATargetThePartsSimplyStand)
{
    zombie->disengage();
    ASSERT_EQ(zombie->target, -1);
    zombie->die();
    zombie->onAnimEnd(ZombieCombatant::CollapseAnimation);
    zombie->combatStep(16);
    EXPECT_EQ(itemsOfType(ZombieCombatant::SecondPartType).size(), 1u);
    EXPECT_TRUE(casts.empty());
}

TEST_F(ZombieCombatantTest, RecordsRoundTripAndLaterOrBadOnesAreRefusedOrMended)
{
    // A strike due; 1234 ms left of the timer its strike set to 2000; fallen apart.
    ZombieCombatant copy(Zombie);
    bringStrikeDue();
    ASSERT_TRUE(zombieReload<ZombieCombatant>(*zombie, copy));
    EXPECT_EQ(copy.intent, ZombieCombatant::StrikeDue);
    EXPECT_EQ(copy.action, ZombieCombatant::Free);

    nextRollIs(2000, 4000, 2000);
    zombie->combatStep(16);
    ASSERT_EQ(zombie->intent, ZombieCombatant::None);
    awaitSightCheck();
    zombie->facing = false; // it turns toward its foe
    zombie->combatStep(2000 - 5 * 16 - 1234); // after five frames of 16 ms to the next check
    ASSERT_TRUE(zombieReload<ZombieCombatant>(*zombie, copy));
    EXPECT_EQ(copy.attackTimer, 1234);
    EXPECT_EQ(copy.action, ZombieCombatant::Free);
    EXPECT_EQ(copy.intent, ZombieCombatant::None);
    EXPECT_EQ(copy.splitDone, 0);

    zombie->die();
    zombie->combatStep(16);
    ASSERT_TRUE(zombieReload<ZombieCombatant>(*zombie, copy));
    EXPECT_EQ(copy.splitDone, 1);
    EXPECT_EQ(copy.action, ZombieCombatant::Dying);

    // A part's record keeps its reach; an action outside the machine is mended.
    ZombiePartCombatant part(Zombie);
    ZombiePartCombatant partCopy(Zombie);
    float reach = 33.0f;
    std::int32_t reachWord = 0;
    std::memcpy(&reachWord, &reach, 4);
    ASSERT_TRUE(zombieReload(part, partCopy, {{PartReachAt, reachWord}, {PartActionAt, 77}}));
    EXPECT_FLOAT_EQ(partCopy.strikeDistance, 33.0f);
    EXPECT_EQ(partCopy.action, ZombieCombatant::Free);

    // Version 3 is refused, and so is a record cut short.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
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
