// The combat system over combatants without bodies: target choice, the work list, damage, poison,
// charm and the saved records.

#include "npc/CombatSystem.h"

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/Combatant.h"
#include "npc/CombatantCallbacks.h"
#include "npc/CombatantFactory.h"
#include "npc/CombatSystemQueries.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

// Drives a combat system over NPC records that have no bodies, so each rule can be checked by
// numbers alone. A test fills entries of the global npcTable, adds combatants for them, then calls
// the system or a combatant directly or steps time with update, and reads the outcome from the
// record, the combatant's fields or the captured log. The table and the log sink outlive a test,
// so the fixture resets both around each one. Tests that replace the current item store, the clock
// or the global system pointer put those back themselves.
class CombatSystemTest : public ::testing::Test {
protected:
    // The table is reset before the test writes its records, and the fixed seed makes every run
    // draw the same random numbers.
    void SetUp() override
    {
        resetNpcTable();
        seedRandom(7);
        // The sink captures the fixture, so it must not stay installed after the test; TearDown
        // puts the old one back.
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }
    void TearDown() override
    {
        // Processes go first, while the records they may refer to are still filled in and the
        // capturing sink is still valid. The combat member itself is destroyed only after
        // TearDown, against a table that is already reset.
        killAllProcesses();
        setLogSink(previousSink);
        resetNpcTable();
    }

    // Hit points and their maximum are set alike, so the combatant starts at full health. The
    // record is filled before the combatant is made, and the result is dereferenced, so this is
    // only for NPCs that can get one.
    Combatant& add(int npc, int hitPoints = 50)
    {
        npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = static_cast<std::uint16_t>(hitPoints);
        npcTable[npc].sightRange = 1000;
        return *combat.addCombatant(npc);
    }
    // A combatant standing at (x, y) on the ground.
    Combatant& addAt(int npc, int x, int y = 0)
    {
        npcTable[npc].positionX = x;
        npcTable[npc].positionY = y;
        return add(npc);
    }
    // Compares whole lines and searches everything logged since SetUp, so a line from an earlier
    // step of the same test also satisfies it.
    bool logged(const std::string& line) const
    {
        for (const std::string& text : log)
            if (text == line)
                return true;
        return false;
    }

    CombatSystem combat;
    std::vector<std::string> log;
    LogSink previousSink;
};

TEST(CombatantFactory, SharedClassesAndPlainTypes)
{
    EXPECT_STREQ(combatantClassName(25), combatantClassName(26));
    EXPECT_STREQ(combatantClassName(33), combatantClassName(43));
    EXPECT_STREQ(combatantClassName(0), "AvatarCombatant");
    EXPECT_STREQ(combatantClassName(63), "BrawlerVariantCombatant");
    // Types without a class of their own fall back to the plain combatant, and so do a negative
    // type and one far too large, so a type needs no range check before the lookup.
    for (int type : {16, 18, 35, 37, 64, -1, 1000})
        EXPECT_STREQ(combatantClassName(type), "Combatant") << type;
    for (int type : {0, 25, 63, 64}) {
        // The caller owns what buildCombatant returns; no combat system is involved here.
        std::unique_ptr<Combatant> built(buildCombatant(type, 9));
        EXPECT_EQ(built->npcIndex, 9);
    }
}

// The codes are 0 for front, 1 for behind, 2 and 3 for the two sides. Each quarter begins at its
// 45 or 135 degree edge, so 44 is still front and 45 already a side. Angles outside one turn are
// wrapped first: -316 becomes 44 and gives 0, 405 becomes 45 and gives 2.
TEST(HitDirection, DegreesToFrontBehindAndSides)
{
    struct Case {
        int degrees;
        int direction;
    } cases[] = {{0, 0}, {44, 0}, {-44, 0}, {45, 2}, {134, 2}, {-45, 3}, {-134, 3}, {135, 1},
                 {-135, 1}, {180, 1}, {360, 0}, {-316, 0}, {405, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CombatSystem::hitDirectionFromDegrees(c.degrees), c.direction) << c.degrees;
    EXPECT_EQ(CombatSystem::headingDegrees(0.0f, 1.0f), 0);
    EXPECT_EQ(CombatSystem::headingDegrees(-1.0f, 0.0f), 90);
}

TEST_F(CombatSystemTest, DirectDamageClampsVetoesAndKills)
{
    Combatant& victim = add(3, 20);
    add(4);
    DamageInfo info;
    info.target = 3;
    info.amount = 5;
    info.attacker = 4;
    // A charmed combatant without a charmer befriends everyone, and friends do not hurt each other.
    npcTable[4].flags |= NPCFlag::Charmed;
    // False means the blow was refused, which is different from a blow that was accepted and took
    // nothing off; that one returns true further down.
    EXPECT_FALSE(combat.applyDamage(info));
    EXPECT_EQ(npcTable[3].hitPoints, 20);

    // An attacker of -1 stands for no NPC, so the friend test cannot refuse the blow and nobody is
    // entered in the victim's attackers.
    info.attacker = -1;
    info.flags = DamageInfo::Resisted;
    info.damageTypes = 0; // no type: multiplier 0, and armour cannot make it negative
    npcTable[3].armour = 10;
    EXPECT_TRUE(combat.applyDamage(info));
    EXPECT_EQ(npcTable[3].hitPoints, 20);
    EXPECT_EQ(victim.attackers.getCount(), 0);
    // Even a blow that did nothing starts the post-hit invulnerability; a time of 0 ends it at
    // the next frame.
    EXPECT_TRUE(npcTable[3].stateFlags & NPCStateFlag::Recovering);
    combat.update(1);

    // Without the Resisted flag neither the type multiplier nor the armour counts: 7 comes off in
    // full, 20 to 13, although the armour is 10 and no damage type is set.
    info.flags = 0;
    info.amount = 7;
    EXPECT_TRUE(combat.applyDamage(info));
    EXPECT_EQ(npcTable[3].hitPoints, 13);
    EXPECT_TRUE(logged("damage: NPC 3 by -1 7"));
    // The reaction started the post-hit invulnerability: the next blow does nothing.
    npcTable[3].recoveryTime = 500;
    EXPECT_TRUE(npcTable[3].stateFlags & NPCStateFlag::Recovering);
    EXPECT_TRUE(combat.applyDamage(info));
    EXPECT_EQ(npcTable[3].hitPoints, 13);
    // One millisecond is enough although recoveryTime is now 500: the blow that started the
    // recovery did so with a time of 0, and neither the later change nor the absorbed blow
    // lengthens it.
    combat.update(1);
    EXPECT_FALSE(npcTable[3].stateFlags & NPCStateFlag::Recovering);

    // 100 against the 13 points left must stop at 0; the hit points are unsigned, so going below
    // would wrap to a large number.
    info.amount = 100;
    EXPECT_TRUE(combat.applyDamage(info));
    EXPECT_EQ(npcTable[3].hitPoints, 0);
    EXPECT_TRUE(npcTable[3].flags & NPCFlag::Dead);
    EXPECT_FALSE(combat.applyDamage(info)) << "the dead take no more";
    // A combatant killed outside update stays in the system until the next update ends, so
    // pointers to it hold until then and no longer.
    ASSERT_NE(combat.getCombatant(3), nullptr);
    combat.update(16);
    EXPECT_EQ(combat.getCombatant(3), nullptr) << "removed at the end of the frame";
}

TEST_F(CombatSystemTest, FireHurtsTheAvatarOnMapOneButNotOnTheStartMap)
{
    add(0, 50);
    DamageInfo info;
    info.target = 0;
    info.amount = 10;
    info.attacker = -1;
    info.damageTypes = 0x40; // fire, as a burning item deals it
    MapItemStore* const before = currentItemStore;
    // The order matters because both rounds share one record: map 14 refuses the fire and leaves
    // 50, then map 1 takes 10 off and leaves 40.
    for (const auto& [map, hitPoints] : {std::pair{14, 50}, std::pair{1, 40}}) {
        SCOPED_TRACE(map);
        GameMap gameMap(map);
        MapItemStore store(gameMap);
        currentItemStore = &store;
        EXPECT_EQ(combat.applyDamage(info), map != 14);
        EXPECT_EQ(npcTable[0].hitPoints, hitPoints);
        // The store is local to this round, so the global pointer has to leave it before the round
        // ends.
        currentItemStore = before;
    }
}

TEST_F(CombatSystemTest, PoisonTicksAreUnfeltAndBoundedByHitPoints)
{
    Combatant& victim = add(6, 3);
    // Poison is capped by the hit points it could still take: 5 is asked for, but with 3 hit
    // points only 3 is stored. The next dose finds 3 minus 3, no room, and adds nothing.
    combat.poison(victim, 5);
    EXPECT_EQ(victim.poisonAmount, 3);
    EXPECT_EQ(victim.poisonTimer, 8000);
    combat.poison(victim, 1); // no room left
    EXPECT_EQ(victim.poisonAmount, 3);
    // The two steps meet the 8000 ms timer exactly: after 7999 nothing has happened, and the last
    // millisecond brings the tick that costs one point.
    combat.update(7999);
    EXPECT_EQ(npcTable[6].hitPoints, 3);
    combat.update(1);
    EXPECT_EQ(npcTable[6].hitPoints, 2);
    EXPECT_EQ(npcTable[6].lastBlow().damageBits, DamageInfo::Unfelt);
    EXPECT_FALSE(npcTable[6].stateFlags & NPCStateFlag::Recovering) << "a poison tick gets no reaction";
    combat.curePoison(victim);
    EXPECT_FALSE(npcTable[6].flags & NPCFlag::Poisoned);
    EXPECT_EQ(victim.poisonTimer, 0);
    // Poison as strong as the hit points kills, one point per update at most.
    combat.poison(victim, 2);
    // 16000 ms spans two poison periods, yet only one point goes, 2 to 1; the second update takes
    // the last one.
    combat.update(16000);
    EXPECT_EQ(npcTable[6].hitPoints, 1);
    combat.update(16000);
    EXPECT_EQ(npcTable[6].hitPoints, 0);
    EXPECT_TRUE(npcTable[6].flags & NPCFlag::Dead);
    // This death happened inside update, so the same update also removed the combatant. From here
    // on victim refers to nothing, and only the record may be read.
    EXPECT_EQ(combat.getCombatant(6), nullptr);
}

// Whether a charmed combatant is a friend is answered through its charmer. With 10 and 11 charming
// each other, that question would pass back and forth without end, so the test has to stop and
// answer no for the outsider 12. A combatant that charms itself is the shortest such loop.
TEST_F(CombatSystemTest, MutualAndSelfCharmsEndTheFriendTestInsteadOfRecursing)
{
    Combatant& a = add(10);
    Combatant& b = add(11);
    Combatant& c = add(12);
    npcTable[10].flags |= NPCFlag::Charmed;
    npcTable[11].flags |= NPCFlag::Charmed;
    a.charmer = 11;
    b.charmer = 10;
    EXPECT_FALSE(a.isFriendOf(&c));
    EXPECT_TRUE(a.isFriendOf(&b)) << "the charmer is a friend";
    a.charmer = 10;
    EXPECT_FALSE(a.isFriendOf(&c));
    // The creature type is looked at even though the charm loop is still in place, so it settles
    // the answer where the charmer cannot.
    c.creatureType = 54;
    EXPECT_TRUE(a.isFriendOf(&c)) << "a light bearer is everybody's friend";
}

// While charmed, a combatant carries its charmer's group and keeps its own allegiance in the saved
// fields. Here Tag with group 9 is saved and replaced by Group with 21, and removing NPC 21 must
// bring Tag and 9 back. The Charmed flag is never set, so the charmer field alone is enough to
// trigger the restore.
TEST_F(CombatSystemTest, CharmAndRestoreKeepTheSavedAllegiance)
{
    Combatant& victim = add(20);
    add(21);
    victim.allegiance = Allegiance::Tag;
    victim.group = 9;
    // Charms need body items to name the NPCs; the fields alone show the restore rule.
    victim.savedAllegiance = victim.allegiance;
    victim.savedGroup = victim.group;
    victim.allegiance = Allegiance::Group;
    victim.group = 21;
    victim.charmer = 21;
    combat.destroyCombatant(21); // the charmer leaves: the charm ends
    EXPECT_EQ(victim.allegiance, Allegiance::Tag);
    EXPECT_EQ(victim.group, 9);
    EXPECT_EQ(victim.charmer, -1);
}

TEST_F(CombatSystemTest, BornHostileCombatantTargetsTheNearestFoeAndTheOthersOnlyTheirAttackers)
{
    Combatant& hunter = add(30);
    add(31);
    Combatant& townsman = add(32);
    npcTable[30].flags |= NPCFlag::Hostile | NPCFlag::BornHostile;
    hunter.group = 1;
    EXPECT_TRUE(hunter.decideAction(true, true));
    // Neither 31 nor 32 was given a position, so neither is nearer and either choice is right.
    EXPECT_TRUE(logged("combat: NPC 30 targets NPC 31") || logged("combat: NPC 30 targets NPC 32"));
    EXPECT_FALSE(townsman.decideAction(true, true)) << "no attacker, no opponent";
    townsman.attackers.add(30);
    // Hostile without BornHostile does not send it looking for foes; it takes its target from the
    // attackers list, which now holds 30.
    npcTable[32].flags |= NPCFlag::Hostile;
    EXPECT_TRUE(townsman.decideAction(true, true));
    EXPECT_EQ(townsman.target, 30);
}

TEST_F(CombatSystemTest, RequestsToEveryCombatantAndTheCandidateQuery)
{
    Combatant& hunter = add(30);
    add(31);
    Combatant& engaged = add(32);
    npcTable[30].flags |= NPCFlag::Hostile | NPCFlag::BornHostile;
    hunter.group = 1;
    EXPECT_TRUE(hasCandidates(combat, 30));
    EXPECT_FALSE(hasCandidates(combat, 40)) << "no combatant";

    engaged.engaged = 1;
    // A request only writes 0xffff, the combat activity, as the pending activity of those not yet
    // engaged. It leaves the engaged field alone, so a second request before the activity starts
    // would find the same combatants again.
    requestCombatForAll(combat);
    EXPECT_EQ(npcTable[30].pendingActivityType, 0xffff);
    EXPECT_EQ(npcTable[31].pendingActivityType, 0xffff);
    EXPECT_EQ(npcTable[32].pendingActivityType, 0) << "already engaged";
    EXPECT_FALSE(hunter.engaged) << "the combat activity engages once it starts, not the request";

    withdrawAll(combat);
    // Walks the system's own active list through nextActive, so the check covers every combatant
    // the call should have reached, the engaged one included.
    for (const Combatant* c = combat.activeHead(); c; c = c->nextActive) {
        EXPECT_EQ(c->withdrawing, 1) << c->npcIndex;
        EXPECT_TRUE(logged("combat: NPC " + std::to_string(c->npcIndex) + " withdraws")) << c->npcIndex;
    }
    clearWithdrawAll(combat);
    for (const Combatant* c = combat.activeHead(); c; c = c->nextActive)
        EXPECT_EQ(c->withdrawing, 0) << c->npcIndex;
}

TEST_F(CombatSystemTest, TheContactQueryAnswersClearWithoutACheckOrACombatant)
{
    add(30);
    float height = 5.0f;
    EXPECT_TRUE(contactTopHeight(combat, 30, height)) << "a body alone is in contact with nobody";
    EXPECT_EQ(height, -1.0f);
    // Set back to 5 before the next call, so that a -1 afterwards must have been written by that
    // call and is not left over from the one before.
    height = 5.0f;
    EXPECT_TRUE(contactTopHeight(combat, 41, height));
    EXPECT_EQ(height, -1.0f);
    // With the check switched off the answer is the same as for no contact: true, and the height
    // set to -1. A caller cannot tell the cases apart.
    combat.contactCheckEnabled = 0;
    EXPECT_TRUE(contactTopHeight(combat, 30, height));
    EXPECT_EQ(height, -1.0f);
    EXPECT_FALSE(isAvatarPlayerControlled(combat)) << "no avatar combatant";
}

TEST_F(CombatSystemTest, FogBreaksOffEveryFightUntilItLifts)
{
    Combatant& hunter = add(30);
    add(31);
    npcTable[30].flags |= NPCFlag::Hostile | NPCFlag::BornHostile;
    hunter.group = 1;
    // The hunter must hold a target before the fog comes, or the -1 below would prove nothing.
    ASSERT_TRUE(hunter.decideAction(true, true));
    combat.beginFog();
    EXPECT_EQ(hunter.target, -1) << "it leaves combat";
    EXPECT_TRUE(combat.isFogged(30));
    EXPECT_FALSE(hunter.decideAction(true, true)) << "no target while fogged";
    combat.endFog();
    EXPECT_FALSE(combat.isFogged(30));
    EXPECT_TRUE(hunter.decideAction(true, true)) << "it fights again";
}

TEST_F(CombatSystemTest, DestroyingCombatantsDuringTheStepSkipsNoneAndStepsNoneTwice)
{
    // Uses acquireTarget as a hook into the step: it records who runs and destroys others in the
    // middle of the walk over the list. It returns false so that no fight starts and the order
    // depends on the list alone.
    struct Counting : Combatant {
        Counting(int npc, std::vector<int>& order, std::vector<int> doomed)
            : Combatant(npc), order(order), doomed(std::move(doomed))
        {
        }
        bool acquireTarget() override
        {
            order.push_back(npcIndex);
            // Number 41 destroys itself here and then goes back to its own doomed list to end the
            // loop, so the object has to stay in memory until its step is over.
            for (int npc : doomed)
                combatSystem->destroyCombatant(npc);
            return false;
        }
        std::vector<int>& order;
        std::vector<int> doomed;
    };
    std::vector<int> order;
    for (int npc = 40; npc < 44; ++npc)
        npcTable[npc].hitPoints = 10;
    // 40 is the oldest: it removes 42 (not yet run); 41 removes itself while it runs.
    combat.adoptCombatant(new Counting(40, order, {42}));
    combat.adoptCombatant(new Counting(41, order, {41}));
    combat.adoptCombatant(new Counting(42, order, {}));
    combat.adoptCombatant(new Counting(43, order, {}));
    combat.update(16);
    // The oldest runs first. 42 is gone before its turn, and 41's own removal must not make the
    // walk lose 43, which comes after it.
    EXPECT_EQ(order, (std::vector<int>{40, 41, 43}));
    EXPECT_EQ(combat.getCombatant(41), nullptr);
    EXPECT_EQ(combat.getCombatant(42), nullptr);
    EXPECT_EQ(combat.activeCount(), 2);
    combat.update(16);
    // In the second round 40 asks once more for the removal of 42, which no longer exists; that
    // request has no effect.
    EXPECT_EQ(order, (std::vector<int>{40, 41, 43, 40, 43}));
}

TEST_F(CombatSystemTest, CombatantRecordRoundTripsAndOlderVersionsLoad)
{
    Combatant& saved = add(60);
    saved.stunTime = 120;
    saved.target = 61;
    saved.poisonAmount = 4;
    saved.timedAttachments[3] = {77, 900};
    saved.allegiance = Allegiance::Tag;
    saved.group = 12;
    saved.charmer = 2;
    saved.wanderPoint = Vector3(1, 2, 3);
    // A loose combatant that never joins the system; its index 0 is enough for the blow to be
    // noted as the avatar's.
    Combatant avatar(0);
    saved.noteAttacker(&avatar);
    // Struck by 62: it is the body's attacker and opponent.
    saved.onDamaged(&add(62), 0, 0, 0, 0, 0);
    // Set again after the blow, so the record holds 61 whatever the reaction to being struck did
    // to the target.
    saved.target = 61;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(saved.save(file));
    // Each list is stored as a count followed by four bytes an entry. The 8 bytes are the two
    // entries, 62 in each list; the two counts are already part of recordSize.
    EXPECT_EQ(std::ftell(file), long(Combatant::recordSize + 8)) << "the fixed record, then two lists of one";

    // Overwrites only the version word at the start and loads the same bytes into a fresh
    // combatant, so an older version shows which parts of the record it ignores. The rewind after
    // the write is also what C requires before reading from the same stream. A failed load yields
    // -2 and -1, values no successful load gives in these cases.
    const auto loadFrom = [&](std::int32_t version) {
        std::rewind(file);
        std::fwrite(&version, 4, 1, file);
        std::rewind(file);
        Combatant loaded(60);
        const bool ok = loaded.load(file);
        return std::make_tuple(ok, ok ? loaded.target : -2, ok ? int(loaded.attackedByAvatar) : -1,
                               ok && loaded.attackers.contains(62) && loaded.opponents.contains(62));
    };
    // The avatar's blow is kept from version 7 on, the attackers and opponents from version 8 on;
    // older records hold nothing of them. Versions 9 and 10 have version 8's layout (a class's own
    // layer may follow it).
    EXPECT_EQ(loadFrom(10), std::make_tuple(true, 61, 1, true));
    EXPECT_EQ(loadFrom(9), std::make_tuple(true, 61, 1, true));
    EXPECT_EQ(loadFrom(8), std::make_tuple(true, 61, 1, true));
    EXPECT_EQ(loadFrom(7), std::make_tuple(true, 61, 1, false));
    EXPECT_EQ(loadFrom(6), std::make_tuple(true, 61, 0, false));
    EXPECT_EQ(loadFrom(5), std::make_tuple(true, 61, 0, false));
    EXPECT_EQ(loadFrom(3), std::make_tuple(true, 61, 0, false)) << "a version-3 record has the version-7 layout";
    EXPECT_EQ(std::get<0>(loadFrom(11)), false);

    // Names outside the table, and attachment ids no body model gives or given twice, are dropped
    // on the way in.
    std::rewind(file);
    // 900 lies outside the NPC table and -7 is negative without being the -1 for nobody; both load
    // as -1.
    saved.target = 900;
    saved.charmer = -7;
    saved.timedAttachments[4] = {-5, 900};
    saved.timedAttachments[5] = {0x40000001, 900};
    // Repeats the id in slot 3. The first one met keeps its slot and the later one is emptied.
    saved.timedAttachments[6] = {77, 500};
    // Negative as a signed number, like the -5 above, yet it is kept, so a filter on the sign
    // alone would be wrong.
    saved.timedAttachments[7] = {static_cast<std::int32_t>(0x80000002u), 400};
    ASSERT_TRUE(saved.save(file));
    std::rewind(file);
    Combatant loaded(60);
    ASSERT_TRUE(loaded.load(file));
    EXPECT_EQ(loaded.target, -1);
    EXPECT_EQ(loaded.charmer, -1);
    EXPECT_EQ(loaded.timedAttachments[3].id, 77);
    for (int slot : {4, 5, 6})
        EXPECT_EQ(loaded.timedAttachments[slot].id, 0) << slot;
    EXPECT_EQ(loaded.timedAttachments[7].msLeft, 400u);
    EXPECT_EQ(loaded.group, 12);
    std::fclose(file);
}

// A townsman that fights only its attackers, struck and saved in the fight, fights on when its
// record is loaded into the fresh combatant a load makes: it used to load with no foe and stand down.
TEST_F(CombatSystemTest, AProvokedCombatantLoadedInItsFightFightsItsAttackerOn)
{
    Combatant& brigand = add(30);
    add(32).onDamaged(&brigand, 0, 0, 0, 0, 0);
    ASSERT_TRUE(combat.getCombatant(32)->decideAction(true, true));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(combat.getCombatant(32)->save(file));
    combat.destroyCombatant(32);
    // The fight left this flag in the NPC's record, which outlives the combatant. Clearing it
    // means the resumed fight can only come from the loaded combatant record.
    npcTable[32].flags &= ~NPCFlag::Hostile;
    Combatant& loaded = add(32);
    std::rewind(file);
    ASSERT_TRUE(loaded.load(file));
    std::fclose(file);
    EXPECT_TRUE(loaded.decideAction(true, true)) << "the loaded townsman stood down";
    EXPECT_EQ(loaded.target, 30);

    // A list longer than the table, or one cut short by the end of the record, fails it.
    for (const std::vector<std::int32_t>& tail : {std::vector<std::int32_t>{600}, std::vector<std::int32_t>{2, 30}}) {
        std::FILE* bad = std::tmpfile();
        ASSERT_TRUE(Combatant(33).save(bad));
        std::fseek(bad, long(Combatant::fixedRecordSize), SEEK_SET);
        std::fwrite(tail.data(), 4, tail.size(), bad);
        std::rewind(bad);
        EXPECT_FALSE(Combatant(33).load(bad)) << tail.front();
        std::fclose(bad);
    }
}

// The block is a version, a count, that many NPC indices with their records, then the music level
// and the music node. Each case breaks off or goes wrong one step later than the ones before it.
TEST_F(CombatSystemTest, ACombatBlockWithABadCountOrIndexIsRefused)
{
    struct Case {
        std::vector<std::int32_t> words;
        const char* what;
    } cases[] = {
        {{4, 0}, "version 4"},
        {{3, -1}, "negative count"},
        {{3, 513}, "count above the table"},
        {{3, 1, 600}, "index outside the table"},
        {{3, 1, 5}, "an NPC that cannot get a combatant"},
        {{3, 0}, "cut short before the music"},
        {{3, 0, 11136}, "cut right after the music level"},
    };
    for (const Case& c : cases) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(c.words.data(), 4, c.words.size(), file);
        std::rewind(file);
        // The stream error is global and would carry over from one refused block to the next, so
        // it is cleared before each load.
        SaveStream::error = false;
        EXPECT_FALSE(combat.load(file)) << c.what;
        // This matters most in the last case, where a level was read but the node is absent: the
        // level may only be stored once the whole block has been read.
        EXPECT_EQ(combat.musicLevel, 0) << c.what << ": a refused block keeps the music as it was";
        std::fclose(file);
    }
    std::FILE* file = std::tmpfile();
    // Version 2, no combatants, level 3 and node -4: the shortest block that loads.
    const std::int32_t good[] = {2, 0, 3, -4};
    std::fwrite(good, 4, 4, file);
    std::rewind(file);
    SaveStream::error = false;
    EXPECT_TRUE(combat.load(file));
    EXPECT_EQ(combat.musicLevel, 3);
    EXPECT_EQ(combat.musicNodeId, -4);
    std::fclose(file);
}

TEST_F(CombatSystemTest, MusicFollowsTheAvatarsOpponentsWithAGraceTime)
{
    // Static, so the lambda can read it without a capture and still serve as a plain function
    // pointer.
    static std::uint32_t clock = 1000;
    CombatSystem::tickCount = [] { return clock; };
    Combatant& avatar = add(0);
    add(70);
    npcTable[70].creatureType = 23;
    avatar.opponents.add(70);
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 1);
    EXPECT_TRUE(logged("combat: music 1"));
    npcTable[70].creatureType = 56;
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 6);
    // The level is held for a grace time of about 7000 ms after the last opponent that asks for
    // music. At 6999 ms it is still 6, and 2 ms later, at 7001, it drops to 0.
    npcTable[70].creatureType = 4; // asks for no music, but is still an opponent
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 6);
    clock += 6999;
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 6);
    clock += 2;
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 0);
    CombatSystem::tickCount = nullptr;
}

TEST_F(CombatSystemTest, TheLockCyclesNearestFirstAndReleasesPastTheLastOrWhenItsTargetGoes)
{
    addAt(0, 0);
    addAt(81, 300);
    addAt(82, 100);
    addAt(83, 200);
    // Being hostile is not the same as the avatar's combat mode; only the weapon toggle below
    // enters that, and locking depends on it.
    npcTable[0].flags |= NPCFlag::Hostile;
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, -1) << "no lock outside the avatar's combat mode";

    combat.toggleAvatarWeapon();
    ASSERT_TRUE(combat.isAvatarInCombat());
    combat.targetLockKey();
    EXPECT_EQ(combat.targetIndex, 82) << "the nearest first";
    EXPECT_EQ(combat.targetLocked, 1);
    // The distance without a view is 3500, and 100 less gives the 3400 within which a target can
    // be locked.
    EXPECT_EQ(combat.lockRange, 3400) << "middle clipping distance less 100 without a view";
    EXPECT_TRUE(logged("combat: lock NPC 82"));
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, 83);
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, 81);
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, -1) << "past the last candidate the lock goes off";
    EXPECT_EQ(combat.targetLocked, 0);

    // Removing the locked target moves the lock to the next candidate, or releases it.
    combat.targetLockKey();
    ASSERT_EQ(combat.targetIndex, 82);
    combat.destroyCombatant(82);
    EXPECT_EQ(combat.targetIndex, 83);
    combat.cycleTarget();
    ASSERT_EQ(combat.targetIndex, 81);
    combat.destroyCombatant(81);
    // 81 was the farthest, so there is no next candidate and the lock is released, although 83 is
    // still there nearer by.
    EXPECT_EQ(combat.targetIndex, -1);
    EXPECT_EQ(combat.targetLocked, 0);

    // One candidate that is locked already: cycling releases; the key switches an open lock off.
    combat.cycleTarget();
    ASSERT_EQ(combat.targetIndex, 83);
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, -1);
    combat.targetLockKey();
    ASSERT_EQ(combat.targetIndex, 83);
    combat.targetLockKey();
    EXPECT_EQ(combat.targetLocked, 0);
    EXPECT_EQ(combat.targetIndex, -1);

    // A candidate beyond the lock range is not cycled to; putting the weapon away drops the lock.
    npcTable[0].sightRange = 5000;
    addAt(84, 3600);
    combat.lockTarget(83);
    combat.cycleTarget();
    EXPECT_EQ(combat.targetIndex, -1);
    combat.lockTarget(83);
    combat.toggleAvatarWeapon();
    EXPECT_FALSE(combat.isAvatarInCombat());
    EXPECT_EQ(combat.targetIndex, -1);
    EXPECT_FALSE(npcTable[0].flags & NPCFlag::Hostile);
}

TEST_F(CombatSystemTest, MusicCountsOnlyNearOpponentsAndStopsAtOnceWithoutAny)
{
    static std::uint32_t clock = 1000;
    CombatSystem::tickCount = [] { return clock; };
    Combatant& avatar = addAt(0, 0);
    // One unit on either side of the limit: 750 still counts and 751 does not, so only type 38 is
    // heard at first, with level 2.
    addAt(71, 751);
    addAt(72, 750);
    npcTable[71].creatureType = 56;
    npcTable[72].creatureType = 38;
    avatar.opponents.add(71);
    avatar.opponents.add(72);
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 2) << "an opponent at 751 does not count";
    npcTable[71].positionX = 700;
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 6) << "type 56 wins whatever else is near";
    // The two changes so far are 0 to 2 and 2 to 6.
    EXPECT_EQ(combat.musicNodeId, -3) << "each level change pushes a new node";
    // The clock has not moved, so the silence cannot come from the grace time running out. An
    // empty opponents list ends the music at once, unlike an opponent whose type asks for none.
    avatar.opponents.clear();
    combat.update(16);
    EXPECT_EQ(combat.musicLevel, 0) << "no opponent left: no grace time";
    EXPECT_EQ(combat.musicCountdown, 0);
    CombatSystem::tickCount = nullptr;
}

TEST_F(CombatSystemTest, TheWorkListSkipsTheDownAndEndsTheirCombatHold)
{
    struct Counting : Combatant {
        using Combatant::Combatant;
        bool acquireTarget() override
        {
            ++steps;
            return false;
        }
        // Replaces the real timer work by a count, so what changes in the record below is done by
        // the system's own walk.
        void tickTimers(std::uint32_t) override { ++ticks; }
        int steps = 0;
        int ticks = 0;
    };
    // No hit points is what makes a combatant down here. The next two lines put it in a running
    // combat hold: activity 0xffff with a timer of -1.
    npcTable[50].hitPoints = 0;
    npcTable[50].activityType = 0xffff;
    npcTable[50].activityTimer = -1;
    auto* down = static_cast<Counting*>(combat.adoptCombatant(new Counting(50)));
    combat.update(16);
    EXPECT_EQ(down->steps, 0);
    EXPECT_EQ(down->ticks, 1) << "its timers still run";
    EXPECT_EQ(npcTable[50].activityType, 0) << "the combat hold ends";
    EXPECT_EQ(npcTable[50].activityTimer, 0);
}

TEST_F(CombatSystemTest, AFightThatEndsReleasesTheCombatHoldItRanIn)
{
    // The hold pending, running, or both: the schedule may go on once the fight is over.
    const struct {
        std::uint16_t pending;
        std::uint16_t running;
    } cases[] = {{0xffff, 0}, {0, 0xffff}, {0xffff, 0xffff}};
    for (const auto& c : cases) {
        Combatant& fighter = add(60);
        NPCRecord& npc = npcTable[60];
        npc.pendingActivityType = c.pending;
        npc.activityType = c.running;
        // The record outlives the combatant destroyed at the end of each round, so every field of
        // the hold has to be written anew.
        npc.activityTimer = npc.leafActivityTimer = -1;
        npc.stateFlags |= NPCStateFlag::HighwayPaused;
        fighter.engage(false);
        fighter.disengage();
        EXPECT_EQ(npc.pendingActivityType, 0) << c.pending << " " << c.running;
        EXPECT_EQ(npc.activityType, 0) << c.pending << " " << c.running;
        // The timer is reset only together with a running hold. When the hold was merely pending,
        // the timer belongs to another activity and keeps its -1.
        EXPECT_EQ(npc.activityTimer, c.running ? 0 : -1);
        EXPECT_EQ(npc.stateFlags & NPCStateFlag::HighwayPaused, 0u);
        combat.destroyCombatant(60);
    }
    // Another activity than the hold is left alone.
    Combatant& fighter = add(61);
    npcTable[61].activityType = 16;
    fighter.engage(false);
    fighter.disengage();
    EXPECT_EQ(npcTable[61].activityType, 16);
}

} // namespace

// The step callback gets the walker and the NPC it follows and returns whether the walk goes on,
// which it asks the walker's shouldPursue.
TEST_F(CombatSystemTest, AWalkGoesOnWhileItsWalkerWouldPursueTheNpcTheWalkFollows)
{
    // Pursues only a target without a combatant.
    class Reluctant : public Combatant {
    public:
        using Combatant::Combatant;
        bool shouldPursue(const Combatant* target) const override { return target == nullptr; }
    };
    registerCombatantCallbacks();
    const auto step = FrameCallbackTable::get(2).walkStep;
    ASSERT_NE(step, nullptr);
    EXPECT_NE(FrameCallbackTable::get(12).walkDone, nullptr);
    // The callback has no parameter for the system and finds it through this global, so the global
    // must point at the fixture's system during the calls and be put back afterwards.
    CombatSystem* const previous = combatSystem;
    combatSystem = &combat;
    EXPECT_TRUE(step(9, 4)) << "a walker without a combatant goes on";
    Combatant* walker = combat.adoptCombatant(new Reluctant(9));
    add(4);
    // NPC 3 has no combatant, so the walker is asked about a null target and agrees. NPC 4 has
    // one, and the next call is refused.
    EXPECT_TRUE(step(9, 3));
    EXPECT_FALSE(step(9, 4));
    // A walk to a point follows no one, whatever the walker fights.
    walker->target = 4;
    EXPECT_TRUE(step(9, -1));
    combatSystem = previous;
}
