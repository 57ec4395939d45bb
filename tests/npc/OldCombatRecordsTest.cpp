// Combat blocks of older saves: a creature whose base record is older than its own fields holds
// nothing of them, and the load goes on with the next combatant's record. And what no block brings
// back: the subtrees hung on a body for a while that it does not describe, which its loaded model
// does not have.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "creatures/GiantSpiderCombatant.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SmallFlyers.h"
#include "creatures/swimming/Fish.h"
#include "creatures/monsters/CreeperCombatant.h"
#include "creatures/monsters/CrustyCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/MemoryFile.h"
#include "world/Item.h"

namespace oldcombatrecords {

constexpr int Creature = 60;
constexpr int Next = 61;
constexpr int PlainType = 16;

class OldCombatRecordsTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Creature, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Next, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Creature, Next})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = npcTable[npc].baseMaxHitPoints = 500;
        npcTable[Creature].sightRange = 700;
        npcTable[Next].creatureType = PlainType;
    }
    void TearDown() override
    {
        combat.reset();
        processTable().killAll();
        NpcWorld::TearDown();
    }

    // A combat block as a save of the given base version wrote it (block version 3): the creature's
    // base record alone, then the next combatant's whole record (engaged), then the music words.
    testsupport::Bytes oldBlock(int creatureType, std::int32_t baseVersion)
    {
        npcTable[Creature].creatureType = creatureType;
        Combatant* creature = combat.createCombatant(Creature);
        Combatant* next = combat.createCombatant(Next);
        EXPECT_TRUE(creature && next);
        if (!creature || !next)
            return {};
        next->engage(false);
        testsupport::File file(std::tmpfile());
        SaveStreamScope scope(file.get());
        const std::int32_t head[] = {3, 2, Creature, Next};
        std::fwrite(head, sizeof head, 1, file.get());
        const long base = std::ftell(file.get());
        EXPECT_TRUE(creature->Combatant::save(file.get()));
        // Versions before 8 ended with the fixed part: the lists that follow it now are left out.
        if (baseVersion < 8)
            std::fseek(file.get(), base + long(Combatant::fixedRecordSize), SEEK_SET);
        EXPECT_TRUE(next->save(file.get()));
        const std::int32_t music[] = {2, 7, 0};
        std::fwrite(music, sizeof music, 1, file.get());
        std::fseek(file.get(), base, SEEK_SET);
        std::fwrite(&baseVersion, sizeof baseVersion, 1, file.get());
        combat.reset();
        return testsupport::contentsOf(file.get());
    }

    // Loads the block as the game does; true when the whole block was read.
    bool load(const testsupport::Bytes& bytes)
    {
        testsupport::File file = testsupport::fileWith(bytes);
        SaveStream::error = false;
        return combat.load(file.get());
    }

    CombatSystem combat;
};

TEST_F(OldCombatRecordsTest, ABaseRecordOlderThanTheClasssFieldsLoadsWithTheirDefaults)
{
    struct Case {
        const char* name;
        int creatureType;
        std::int32_t baseVersion;
        std::function<void(Combatant&)> check;
    };
    const Case cases[] = {
        {"creeper", 19, 3,
         [](Combatant& loaded) {
             auto& creeper = dynamic_cast<CreeperCombatant&>(loaded);
             EXPECT_EQ(creeper.action, CreeperCombatant::Rest);
             EXPECT_EQ(creeper.previousAction, CreeperCombatant::Rest);
             EXPECT_EQ(creeper.nextAction, CreeperCombatant::Rest);
             EXPECT_EQ(creeper.animDone, 1);
             EXPECT_EQ(creeper.waitDone, 1);
             EXPECT_EQ(creeper.spitInFlight, 0);
             EXPECT_EQ(creeper.farRange, 500u);
             EXPECT_EQ(creeper.spitRange, 64u);
         }},
        {"crusty", 4, 3,
         [](Combatant& loaded) {
             auto& crusty = dynamic_cast<CrustyCombatant&>(loaded);
             EXPECT_EQ(crusty.action, CrustyCombatant::Idle);
             EXPECT_EQ(crusty.previousAction, CrustyCombatant::Idle);
             EXPECT_EQ(crusty.nextAction, CrustyCombatant::Idle);
             EXPECT_EQ(crusty.animDone, 1);
             EXPECT_EQ(crusty.moveDone, 1);
             EXPECT_EQ(crusty.waitDone, 1);
             EXPECT_EQ(crusty.closeRange, 10);
             EXPECT_EQ(crusty.farRange, 600);
             EXPECT_EQ(crusty.midRange, 419);
         }},
        {"slasher", 6, 4,
         [](Combatant& loaded) {
             auto& slasher = dynamic_cast<SlasherCombatant&>(loaded);
             EXPECT_EQ(slasher.flightState, SlasherCombatant::Circle);
             EXPECT_TRUE(Item::isLive(slasher.orb.get())) << "the orb made with it stays";
             EXPECT_EQ(slasher.orbCharge, SlasherCombatant::OrbCharge);
         }},
        {"songbird", 28, 5,
         [](Combatant& loaded) {
             auto& songbird = dynamic_cast<SongbirdCombatant&>(loaded);
             EXPECT_EQ(songbird.flightState, FlyingCombatant::Roam);
             EXPECT_EQ(songbird.perch().get(), nullptr);
         }},
        {"fish school", 51, 5,
         [](Combatant& loaded) {
             EXPECT_EQ(dynamic_cast<FishSchoolCombatant&>(loaded).swimState, SwimmingCombatant::Swim);
         }},
        {"dragonfly", 58, 9,
         [](Combatant& loaded) {
             auto& dragonfly = dynamic_cast<DragonflyCombatant&>(loaded);
             EXPECT_EQ(dragonfly.hovering, 1) << "it starts hovering afresh";
             EXPECT_EQ(dragonfly.hoverStart, 0u);
         }},
        {"giant spider", 23, 8,
         [](Combatant& loaded) {
             auto& spider = dynamic_cast<GiantSpiderCombatant&>(loaded);
             EXPECT_FALSE(spider.has(GiantSpiderCombatant::EnemyIsFrozen)) << "it holds nobody";
             EXPECT_EQ(spider.webPrey, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::Bytes block = oldBlock(c.creatureType, c.baseVersion);
        ASSERT_FALSE(block.empty());
        ASSERT_TRUE(load(block));
        Combatant* creature = combat.getCombatant(Creature);
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->loadedVersion(), c.baseVersion);
        c.check(*creature);
        const Combatant* next = combat.getCombatant(Next);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->engaged, 1) << "the next record was read whole";
        EXPECT_EQ(combat.musicLevel, 2);
        EXPECT_EQ(combat.musicNodeId, 7);
        EXPECT_EQ(combat.targetLocked, 0) << "a block before version 4 holds no lock";
        combat.reset();
    }
}

// A spider saved before its record held its own state (its layer's version 1: the web's hold alone)
// starts afresh, as it did then, and the load reads on past it.
TEST_F(OldCombatRecordsTest, ASpiderRecordHoldingOnlyItsWebsHoldStartsTheSpiderAfresh)
{
    npcTable[Creature].creatureType = 23;
    Combatant* creature = combat.createCombatant(Creature);
    ASSERT_NE(creature, nullptr);
    testsupport::File file(std::tmpfile());
    SaveStreamScope scope(file.get());
    const std::int32_t head[] = {CombatSystem::saveVersion, 1, Creature};
    std::fwrite(head, sizeof head, 1, file.get());
    ASSERT_TRUE(creature->Combatant::save(file.get()));
    // Version 1, no prey, no time held, no web; then the music, the lock and no attachment to remake.
    const std::int32_t holdAndMusic[] = {1, -1, 0, 0, 2, 7, 0, -1, 0};
    std::fwrite(holdAndMusic, sizeof holdAndMusic, 1, file.get());
    const testsupport::Bytes block = testsupport::contentsOf(file.get());
    combat.reset();
    ASSERT_TRUE(load(block));
    auto* spider = dynamic_cast<GiantSpiderCombatant*>(combat.getCombatant(Creature));
    ASSERT_NE(spider, nullptr);
    EXPECT_EQ(spider->state, GiantSpiderCombatant::Wander);
    EXPECT_TRUE(spider->has(GiantSpiderCombatant::NeedsReset));
    EXPECT_EQ(spider->nextDecisionTime, 0u);
    EXPECT_EQ(combat.musicLevel, 2) << "the block was read whole";
    EXPECT_EQ(combat.musicNodeId, 7);
}

// An attachment hangs on the body as subtree 2 of its model for five seconds. The loaded body's model
// is built afresh, where 2 may number a piece of its equipment: the loaded combatant keeps no timed
// attachment the block does not describe for hanging again, whose end would take that piece off (and
// a second one numbered 2 made the next load drop one as named twice).
TEST_F(OldCombatRecordsTest, ALoadedCombatantKeepsNoTimedAttachmentOfTheSavedModel)
{
    npcTable[Creature].creatureType = PlainType;
    Combatant* creature = combat.createCombatant(Creature);
    ASSERT_NE(creature, nullptr);
    creature->addTimedAttachment(2, 5000);
    testsupport::File file(std::tmpfile());
    SaveStreamScope scope(file.get());
    const std::int32_t head[] = {CombatSystem::saveVersion, 1, Creature};
    std::fwrite(head, sizeof head, 1, file.get());
    ASSERT_TRUE(creature->save(file.get()));
    // The music, the lock and no attachment to remake.
    const std::int32_t musicAndLock[] = {0, 0, 0, -1, 0};
    std::fwrite(musicAndLock, sizeof musicAndLock, 1, file.get());
    const testsupport::Bytes block = testsupport::contentsOf(file.get());
    combat.reset();
    ASSERT_TRUE(load(block));
    const Combatant* loaded = combat.getCombatant(Creature);
    ASSERT_NE(loaded, nullptr);
    for (const Combatant::TimedAttachment& slot : loaded->timedAttachments)
        EXPECT_EQ(slot.id, 0);
}

} // namespace oldcombatrecords
