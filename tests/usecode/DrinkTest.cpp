// Potions, the mixing table, fountains, water and vessels, serpent venom and invulnerability: tables
// of item types and flags to the results they leave.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "motion/cameras/PoisonCamCon.h"
#include "npc/Combatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/DrinkPotionProcess.h"
#include "usecode/FountainUsecode.h"
#include "usecode/InvulnerabilityProcess.h"
#include "usecode/PotionUsecode.h"
#include "usecode/RestorationProcess.h"
#include "usecode/SerpVenomEffect.h"
#include "usecode/WaterUsecode.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/WorldSoundSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Characters' item types double as their NPC numbers: the fixture passes these same values to
// getNpcRecord and the tests to addCombatant.
constexpr int avatarType = 0;
constexpr int npcType = 5;

// The sound hook is a free function, so it reaches the running fixture's list through this
// pointer. It is null between tests, and recordSound then logs nothing.
std::vector<std::string>* soundLog = nullptr;

// Logs the item's type as it is at the moment of the sound, followed by the category. A test can
// therefore tell whether an item changed type before or after its sound: "798 Reserved 2" means
// the potion was already an empty bottle.
bool recordSound(Item* item, const char* category, const char*, bool)
{
    if (soundLog)
        soundLog->push_back(std::to_string(item->type()) + " " + category);
    return true;
}

class DrinkTest : public ::testing::Test {
protected:
    // Puts the process table, NPC records and global flags back to a known state, since all three
    // outlive a single test. The members are already built when this body runs, so the pointers to
    // sounds and combat refer to live objects.
    DrinkTest()
    {
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        GlobalFlags::clear();
        soundLog = &sounds;
        WorldSoundSink::Hooks hooks;
        hooks.playItemSound = recordSound;
        WorldSoundSink::install(hooks);
        combatSystem = &combat;
        // The two mana limits differ on purpose, 40 against 30, so that a test can tell which one
        // an effect fills up to.
        for (int npc : {avatarType, npcType}) {
            NPCRecord& record = *getNpcRecord(npc);
            record.hitPoints = record.maxHitPoints = 100;
            record.maxMana = 40;
            record.baseMaxMana = 30;
        }
        // Each run of the processes advances the clock by 100 ms, so frames(10) is one second and
        // frames(600) a minute.
        world.step = 100;
    }
    // Ends the processes while the world and the combat system still exist, as the members are
    // destroyed only after this body. The global pointers to those members are cleared here so
    // that none dangles into the next test.
    ~DrinkTest() override
    {
        killAllProcesses();
        initProcessTable();
        combatSystem = nullptr;
        WorldSoundSink::uninstall();
        soundLog = nullptr;
        resetNpcTable();
        GlobalFlags::clear();
    }

    Item* character(int type) { return world.add(type, {500, 500, 0}); }
    // Runs a handler directly with item as the first handle and other as the second. A null other
    // gives an empty handle, as in the drops and the mixing, where nobody else takes part.
    static void call(UsecodeHandler handler, Item* item, Item* other)
    {
        UsecodeArgs args{ItemHandle(item), ItemHandle(other), 0, 0};
        handler(&args);
    }
    // Looks up the potion's kind in the table by its item type and starts the drinking with it.
    // Nothing changes until the processes run, and a type without a row starts nothing.
    static void drink(Item* potion, Item* drinker)
    {
        for (const PotionRow& row : potionRows())
            if (row.type == potion->type()) {
                UsecodeArgs args{ItemHandle(potion), ItemHandle(drinker), 0, 0};
                startDrinking(&args, row.kind);
            }
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    FakeUsecodeWorld world;
    CombatSystem combat;
    std::vector<std::string> sounds;
};

// Drinking takes two runs: the first leaves the potion as it was, the second turns it into its
// bottle, plays the sound and casts the spell if the kind has one.
TEST_F(DrinkTest, APotionEmptiesOnTheSecondRunAndCastsItsSpell)
{
    struct Case {
        int type;
        int spell;   // -1: none cast
        int bottle;
    };
    // Every potion leaves bottle 798 except 5700, which leaves 5701. The five rows with -1 must
    // cast nothing; their effects are checked in the next test.
    const Case cases[] = {
        {833, 26, 798}, {834, 28, 798}, {838, 12, 798}, {840, 8, 798}, {839, 11, 798},
        {835, -1, 798}, {836, -1, 798}, {837, -1, 798}, {3130, -1, 798}, {5700, -1, 5701},
    };
    Item* avatar = character(avatarType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The logs and the refresh counter add up over the whole test, so each case starts them
        // afresh to allow exact comparisons.
        world.spells.clear();
        sounds.clear();
        world.containerRefreshes = 0;
        Item* potion = world.add(c.type, {0, 0, 0}, Item::flagContained);
        drink(potion, avatar);
        frames(1);
        EXPECT_EQ(potion->type(), c.type) << "the first run only readies the drink";
        frames(1);
        EXPECT_EQ(potion->type(), c.bottle);
        EXPECT_EQ(world.containerRefreshes, 1) << "a potion drunk from a pack refreshes its window";
        // The logged type is the bottle's, so the potion has to change before its sound is played,
        // and it must play just one.
        EXPECT_EQ(sounds, std::vector<std::string>{std::to_string(c.bottle) + " Reserved 2"});
        if (c.spell >= 0)
            EXPECT_EQ(world.spells, std::vector<std::string>{"0 " + std::to_string(c.spell) + " -1 1 -1 0"});
        else
            EXPECT_TRUE(world.spells.empty());
        // Some potions leave a process running on the avatar, such as the invulnerability of 837.
        // It must not run on into the next case.
        killAllProcesses();
    }
}

// The potions are drunk in one sequence on the same character, and later steps rely on what
// earlier ones left: 3130 needs the poison of 835 to cure and the mana of 836 to raise.
TEST_F(DrinkTest, PotionEffectsReachTheDrinker)
{
    Item* drinker = character(npcType);
    NPCRecord& record = *getNpcRecord(npcType);
    // Poison is counted on the combatant, not on the NPC record, so the drinker needs one before
    // the poison potion.
    Combatant* fighter = combat.addCombatant(npcType);
    ASSERT_NE(fighter, nullptr);

    // From 0 the mana rises to 30, which is baseMaxMana, and not to the maxMana of 40.
    record.mana = 0;
    drink(world.add(836, {0, 0, 0}), drinker);
    frames(2);
    EXPECT_EQ(record.mana, 30) << "mana up to the cap of its record";

    drink(world.add(835, {0, 0, 0}), drinker);
    frames(2);
    EXPECT_EQ(fighter->poisonAmount, 10);
    EXPECT_TRUE(record.flags & NPCFlag::Poisoned);

    // Now there are three things to put right: hit points 20 of 100, mana 30 of 40 and poison 10.
    // Potion 3130 goes up to maxMana, further than 836 did.
    record.hitPoints = 20;
    drink(world.add(3130, {0, 0, 0}), drinker);
    frames(2);
    EXPECT_EQ(record.hitPoints, 100);
    EXPECT_EQ(record.mana, 40);
    EXPECT_EQ(fighter->poisonAmount, 0);

    drink(world.add(837, {0, 0, 0}), drinker);
    frames(2);
    EXPECT_TRUE(record.flags & NPCFlag::Invulnerable);

    drink(world.add(5700, {0, 0, 0}), drinker);
    frames(2);
    // Potion 5700 acts through a process attached to the drinker, so the test looks for that
    // process instead of a changed number.
    EXPECT_NE(findItemProcess(drinker, SerpVenomEffect::type), nullptr);
}

// Potion 833 casts spell 26 when someone drinks it. With an empty drinker handle the bottle still
// empties on the second run, but there is no one to cast for.
TEST_F(DrinkTest, APotionWithoutADrinkerOnlyEmptiesTheBottle)
{
    Item* potion = world.add(833, {0, 0, 0});
    drink(potion, nullptr);
    frames(2);
    EXPECT_EQ(potion->type(), 798);
    EXPECT_TRUE(world.spells.empty());
}

// The result depends on which reagents stand on the table: a single known one gives its own
// potion, while none or two kinds give 835. Without a bottle on the table nothing is changed or
// used up.
TEST_F(DrinkTest, TheMixingTableTurnsTheBottleOnItByTheOneReagentBesideIt)
{
    struct Case {
        const char* what;
        std::vector<int> reagents;
        bool bottle;
        // Not read when bottle is false, because the bottle is then expected to stay 798.
        int result;
        const char* sound;
    };
    // 2197 alone gives the same result and sound as a mix of two kinds or an empty table, so 835
    // by itself does not tell these cases apart.
    const Case cases[] = {
        {"2192 alone", {2192}, true, 833, "Reserved 0"},
        {"2196 alone", {2196}, true, 837, "Reserved 0"},
        {"2197 alone", {2197}, true, 835, "Reserved 1"},
        {"two kinds", {2192, 2193}, true, 835, "Reserved 1"},
        {"no reagent", {}, true, 835, "Reserved 1"},
        {"no bottle", {2192}, false, 0, "Reserved 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        // Each case builds its own table, bottles and reagents and removes them at the end, so one
        // case cannot find the items of another.
        Item* table = world.add(mixingTableType, {3000, 3000, 0});
        Item* bottle = world.add(798, {3010, 3000, 20});
        Item* beside = world.add(798, {3040, 3000, 0});   // on the floor, not on the table
        // In the case without a bottle the item still exists close by but is not registered as
        // standing on the table, so it must be left alone like the one on the floor.
        if (c.bottle)
            world.standing.insert({bottle, table});
        std::vector<Item*> reagents;
        for (int type : c.reagents) {
            reagents.push_back(world.add(type, {2990, 3000, 20}));
            world.standing.insert({reagents.back(), table});
        }
        call(mixPotion, table, nullptr);
        EXPECT_EQ(bottle->type(), c.bottle ? c.result : 798);
        EXPECT_EQ(beside->type(), 798);
        // The reagents go whenever there is a bottle to fill, also when the mix gives 835: with
        // two kinds both are destroyed. Without a bottle they stay.
        for (Item* reagent : reagents)
            EXPECT_EQ(world.state(reagent).destroyed, c.bottle);
        // The sound comes from the table and not from the bottle, and there is one in each case,
        // also when nothing was mixed.
        EXPECT_EQ(sounds, std::vector<std::string>{std::to_string(mixingTableType) + " " + c.sound});
        for (Item* item : {table, bottle, beside})
            world.destroy(item);
        // Mixing has already destroyed the reagents it used, so only those left over are destroyed
        // here.
        for (Item* reagent : reagents)
            if (!world.state(reagent).destroyed)
                world.destroy(reagent);
        // The pairs hold pointers to items just destroyed.
        world.standing.clear();
    }
}

// The flags choose the outcome in steps of 0x4000, which gives a number from 0 to 6 counted from
// bit 14: 0x14000 is 5, the one that gives mana.
TEST_F(DrinkTest, AFountainActsByItsFlags)
{
    struct Case {
        std::uint32_t flags;
        const char* message;   // null: none shown
        int hitPoints;
        int mana;
        int poison;
    };
    // Every case starts from 30 hit points, 10 mana and no poison, so healing shows as 30 + 20 =
    // 50, mana as 10 + 8 = 18 and the poison as 10. The other rows must leave all three alone.
    const Case cases[] = {
        {0, "The water is refreshing.", 30, 10, 0},
        {0x4000, "The water seems to have healed you some.", 50, 10, 0},
        {0x8000, "The water tasted good, but didn't seem to do anything.", 30, 10, 0},
        {0xC000, "As the oily fluid slides down your throat, you begin to feel dizzy.", 30, 10, 10},
        {0x10000, nullptr, 30, 10, 0},
        {0x14000, "The water dances on your lips.", 30, 18, 0},
        {0x18000, "default hit.", 30, 10, 0},
    };
    Item* drinker = character(npcType);
    NPCRecord& record = *getNpcRecord(npcType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        world.messages.clear();
        Combatant* fighter = combat.addCombatant(npcType);
        // What an earlier fountain's poison left is cured.
        combat.curePoison(*fighter);
        // Both values start well below their limits, so a gain shows in full and nothing carries
        // over from the case before.
        record.hitPoints = 30;
        record.mana = 10;
        Item* fountain = world.add(fountainType, {0, 0, 0}, Item::flagShown | c.flags);
        call(drinkFountain, fountain, drinker);
        if (c.message)
            EXPECT_EQ(world.messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(world.messages.empty());
        EXPECT_EQ(record.hitPoints, c.hitPoints);
        EXPECT_EQ(record.mana, c.mana);
        EXPECT_EQ(fighter->poisonAmount, c.poison);
    }
    // Healing stops at the maximum.
    record.hitPoints = 95;
    call(drinkFountain, world.add(fountainType, {0, 0, 0}, Item::flagShown | 0x4000), drinker);
    // 95 + 20 would be 115, so the heal is cut at maxHitPoints.
    EXPECT_EQ(record.hitPoints, 100);
}

// The venom marks its victim from the moment it is constructed, hurts only when its time is over
// and then takes its marks away again.
TEST_F(DrinkTest, VenomRunsItsTimeThenTakesFifteenPerCent)
{
    Item* avatar = character(avatarType);
    NPCRecord& record = *getNpcRecord(avatarType);
    // With 200 hit points the fifteen per cent come to a whole 30.
    record.hitPoints = record.maxHitPoints = 200;
    auto* venom = new SerpVenomEffect(avatar);
    EXPECT_TRUE(record.stateFlags & SerpVenomEffect::venomFlag);
    EXPECT_EQ(GlobalFlags::get(SerpVenomEffect::avatarVenomFlag), 1);
    EXPECT_EQ(world.healthGains, 1);

    frames(100);   // 10 s
    venom->extend();
    // At 10 s the limit is 10000 + 60000 = 70000, so this dose is added in full and ends below it.
    EXPECT_EQ(venom->duration(), 60000u);
    frames(100);   // 20 s
    venom->extend();
    // At 20 s the limit is 20000 + 60000 = 80000, and this dose reaches it.
    EXPECT_EQ(venom->duration(), 80000u) << "no more than 60 s remain after a dose";

    // 200 frames have passed, and 599 more make 79.9 s, one frame short of the end. No blow may
    // have fallen before the last frame.
    frames(599);
    EXPECT_EQ(record.blows(), 0);
    frames(1);   // 80 s
    EXPECT_EQ(record.lastBlow().amount, 30);
    EXPECT_EQ(record.lastBlow().damageBits, 256u);
    // The end undoes what the constructor did: the state flag and the global flag are cleared, and
    // the health loss matches the gain counted at the start.
    EXPECT_FALSE(record.stateFlags & SerpVenomEffect::venomFlag);
    EXPECT_EQ(GlobalFlags::get(SerpVenomEffect::avatarVenomFlag), 0);
    EXPECT_EQ(world.healthLosses, 1);
}

// A load clears the process table (which ends nothing in play) and brings back the saved processes:
// the venom and the invulnerability of the potion drunk go on from their saved times, and the
// invulnerability ends when its time is over.
TEST_F(DrinkTest, ALoadBringsBackTheVenomAndTheInvulnerabilityAsSavedAndTheirEnds)
{
    Item* avatar = character(avatarType);
    NPCRecord& record = *getNpcRecord(avatarType);
    // Holds the avatar's handle row while the processes and their own handles are gone, so that
    // the handle in the saved bytes still leads to the avatar.
    const ItemHandle keep(avatar);
    auto* venom = new SerpVenomEffect(avatar);
    drink(world.add(837, {0, 0, 0}), avatar);
    // One second, the venom's elapsed 1000 ms below. The invulnerability has run for less, since
    // the potion takes two runs to work.
    frames(10);
    auto* invulnerability = dynamic_cast<InvulnerabilityProcess*>(findItemProcess(avatar, InvulnerabilityProcess::type));
    ASSERT_NE(invulnerability, nullptr) << "the potion's invulnerability is a saved process";
    const float remaining = invulnerability->remaining();
    EXPECT_LT(remaining, InvulnerabilityProcess::duration);
    // Both are saved before the table is cleared, because the process objects must not be used
    // after that.
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*venom);
    const std::vector<std::uint8_t> invulnerable = testsupport::savedProcess(*invulnerability);

    killAllProcesses();   // what a load does before it reads the saved processes
    // Being cleared is not the same as ending: no blow falls, no health loss is counted and the
    // flags stay, so the loaded processes find the character as the saved ones left it.
    EXPECT_EQ(record.blows(), 0);
    EXPECT_TRUE(record.stateFlags & SerpVenomEffect::venomFlag);
    EXPECT_EQ(GlobalFlags::get(SerpVenomEffect::avatarVenomFlag), 1);
    EXPECT_TRUE(record.flags & NPCFlag::Invulnerable);
    EXPECT_EQ(world.healthLosses, 0);

    // Constructing a process normally registers it. Here it is switched off so that this object on
    // the stack stays out of the process table, and it is switched on again at once for what
    // follows.
    setProcessRegistrationEnabled(false);
    SerpVenomEffect loaded;
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(testsupport::loadProcess(loaded, bytes), 1);
    // Saving the loaded venom again must give the same bytes, which covers the fields that have no
    // check of their own here.
    EXPECT_EQ(testsupport::savedProcess(loaded), bytes);
    EXPECT_EQ(loaded.elapsed(), 1000u);
    EXPECT_EQ(loaded.character().get(), avatar);
    loaded.setPid(-1);

    // Unlike the venom, this one goes back into the process table, so that frames() can run it to
    // its end.
    auto* restored = testsupport::restoredProcess<InvulnerabilityProcess>(invulnerable);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->character().get(), avatar);
    EXPECT_FLOAT_EQ(restored->remaining(), remaining);
    // The remaining time is in milliseconds and a frame is 100, so 9150 would give 91 whole
    // frames. The flag must last through them, and two more frames are enough to pass the end.
    const int left = static_cast<int>(remaining) / 100;
    frames(left);
    EXPECT_TRUE(record.flags & NPCFlag::Invulnerable);
    frames(2);
    EXPECT_FALSE(record.flags & NPCFlag::Invulnerable) << "the loaded invulnerability ran out";
}

// A second process does not prolong the first. Started at 2 s it could run to 12 s, yet the flag
// is gone soon after 10 s.
TEST_F(DrinkTest, TwoInvulnerabilityPotionsLastUntilTenSecondsAfterTheFirst)
{
    Item* drinker = character(npcType);
    NPCRecord& record = *getNpcRecord(npcType);
    new InvulnerabilityProcess(drinker);
    frames(20);   // 2 s
    new InvulnerabilityProcess(drinker);
    frames(1);
    EXPECT_TRUE(record.flags & NPCFlag::Invulnerable) << "the first process sets the bit again";
    // 20 + 1 + 77 frames make 9.8 s, and the 4 below bring it to 10.2 s, so the end is bracketed
    // on both sides.
    frames(77);   // 9.8 s
    EXPECT_TRUE(record.flags & NPCFlag::Invulnerable);
    frames(4);    // past 10 s
    EXPECT_FALSE(record.flags & NPCFlag::Invulnerable);

    // A non-character item ends at once.
    new InvulnerabilityProcess(world.add(900, {0, 0, 0}));
    frames(1);
    // No process of either kind of start remains: the item's ended in its first run, and the
    // second potion's is not waiting for its own 10 s.
    EXPECT_EQ(countProcesses(-1), 0);
}

// The restoration depends on its effect: when that cannot start, the process ends in its first
// frame and must not restore in the second.
TEST_F(DrinkTest, ARestorationWhoseEffectDoesNotStartEndsHavingRestoredNothing)
{
    Item* avatar = character(avatarType);
    // The process is given the shrine but acts on the world's avatar, so the world has to know
    // which item that is.
    world.avatarItem = avatar;
    Item* shrine = world.add(3000, {600, 600, 0});
    NPCRecord& record = *getNpcRecord(avatarType);
    record.hitPoints = 20;
    record.mana = 1;
    // The pid is kept instead of the pointer, because an ended process may already be gone from
    // the table. The check below accepts both a missing process and a terminated one.
    const int pid = (new RestorationProcess(shrine))->getPid();
    frames(1);
    const Process* restoration = getProcess(pid);
    EXPECT_TRUE(!restoration || restoration->hasFlag(Process::FlagTerminated)) << "no particle system, no effect 139";
    // The frame in which a working restoration would fill the values.
    frames(1);
    EXPECT_EQ(record.hitPoints, 20);
    EXPECT_EQ(record.mana, 1);
}

// With the particle system running, the first frame shows effect 139 on the avatar and the next
// one fills its mana to the cap, heals the living and cures the poison.
TEST_F(DrinkTest, ARestorationShowsItsGlowThenRestoresTheAvatar)
{
    // Tied to a scope so that the particle system is freed also when an ASSERT leaves the test
    // early.
    struct ParticleSystem {
        ParticleSystem() { Poof::initStatics(); }
        ~ParticleSystem() { Poof::freeAll(); }
    } particles;
    Item* avatar = character(avatarType);
    world.avatarItem = avatar;
    NPCRecord& record = *getNpcRecord(avatarType);
    Combatant* self = combat.addCombatant(avatarType);
    ASSERT_NE(self, nullptr);
    // A hurt avatar, a dead one and one with nothing missing but its poison. The dead one gets
    // mana but stays at 0 hit points, and it is not poisoned.
    const struct {
        int hitPoints, mana, hitPointsAfter;
        bool poisoned;
    } cases[] = {{20, 1, 100, true}, {0, 1, 0, false}, {100, 30, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hitPoints << " hit points");
        record.hitPoints = static_cast<std::uint16_t>(c.hitPoints);
        record.mana = static_cast<std::uint16_t>(c.mana);
        if (c.poisoned)
            combat.poison(*self, 10);
        // The request counter is not reset between cases, so the test compares it with its value
        // just before.
        const int requests = worldEffectRequests();
        new RestorationProcess(world.add(3000, {600, 600, 0}));
        frames(1);
        // Fatal on failure, because the last request read below would otherwise belong to an
        // earlier effect.
        ASSERT_EQ(worldEffectRequests(), requests + 1);
        EXPECT_EQ(lastWorldEffectRequest().effect, 139);
        EXPECT_EQ(lastWorldEffectRequest().variant, 2);
        EXPECT_EQ(lastWorldEffectRequest().from, avatar);
        EXPECT_EQ(record.mana, c.mana) << "nothing restored in the effect's frame";
        frames(1);
        EXPECT_EQ(record.mana, 30) << "up to the cap, below the maximum of 40";
        EXPECT_EQ(record.hitPoints, c.hitPointsAfter);
        EXPECT_EQ(self->poisonAmount, 0);
        EXPECT_FALSE(record.flags & NPCFlag::Poisoned);
        // The restoration is over; what runs on is at most the poison's screen tint fading away.
        EXPECT_EQ(countProcesses(-1), PoisonCamCon::current() ? 1 : 0);
    }
}

// Covers filling by water or by a source overhead, then the vessel's steps: 4727 is empty, 5625
// holds water, 5624 the dry ingredient and 5623 both, whichever came first.
TEST_F(DrinkTest, BottlesFillAndVesselsMoveAlongTheirChain)
{
    // Water.
    Item* wetBottle = world.add(798, {0, 0, 0});
    Item* dryBottle = world.add(798, {9000, 9000, 0});
    Item* wetContainer = world.add(762, {0, 0, 0});
    // Only these two stand in water; the dry bottle is neither listed here nor near a source.
    world.wet = {wetBottle, wetContainer};
    call(dropEmptyBottle, wetBottle, nullptr);
    call(dropEmptyBottle, dryBottle, nullptr);
    call(dropWaterContainer, wetContainer, nullptr);
    EXPECT_EQ(wetBottle->type(), 5627);
    EXPECT_EQ(dryBottle->type(), 798) << "dry ground, no source";
    EXPECT_EQ(wetContainer->type(), 797);

    // Under a water source.
    Item* source = world.add(1863, {5000, 5000, 100});
    Item* underSource = world.add(798, {5000, 5000, 0});
    // The world reports the source as lying on the line tested from the bottle, which makes this
    // bottle fill although it is not in water.
    world.meetsSegment = {source};
    call(dropEmptyBottle, underSource, nullptr);
    EXPECT_EQ(underSource->type(), 5627);
    // The mask tests two bits at once: 0x40 must be set and 0x02 clear.
    EXPECT_EQ(source->flags() & 0x42u, 0x40u) << "the source stays unsolid";

    // The vessel chain: a table of what lands on which vessel.
    struct Case {
        const char* what;
        int vessel;
        int dropped;
        int vesselAfter;
        int droppedAfter;   // -1: destroyed
    };
    // Water poured in gives back an empty bottle 798, while the dry ingredient is used up. A
    // vessel that already has water changes nothing, so the full bottle stays full.
    const Case cases[] = {
        {"water into the empty vessel", 4727, 5627, 5625, 798},
        {"water into the dry vessel", 5624, 5627, 5623, 798},
        {"water into the water vessel", 5625, 5627, 5625, 5627},
        {"dry into the empty vessel", 4727, 4781, 5624, -1},
        {"dry into the water vessel", 5625, 4781, 5623, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item* vessel = world.add(c.vessel, {7000, 7000, 0});
        Item* dropped = world.add(c.dropped, {7000, 7000, 40});
        // Tells the world what the dropped item comes to rest on; the handler finds the vessel
        // through this.
        world.landings[dropped] = vessel;
        call(c.dropped == 5627 ? dropFullBottle : dropDryIngredient, dropped, nullptr);
        EXPECT_EQ(vessel->type(), c.vesselAfter);
        if (c.droppedAfter < 0)
            EXPECT_TRUE(world.state(dropped).destroyed);
        else
            EXPECT_EQ(dropped->type(), c.droppedAfter);
        // A vessel left behind could be found by the dry source used further down.
        world.destroy(vessel);
        if (!world.state(dropped).destroyed)
            world.destroy(dropped);
    }

    // Using the dry source twice on the empty vessel: the second use finds no vessel to change.
    Item* vessel = world.add(4727, {8000, 8000, 0});
    Item* drySource = world.add(881, {8030, 8000, 0});
    call(useDrySource, drySource, nullptr);
    call(useDrySource, drySource, nullptr);
    EXPECT_EQ(vessel->type(), 5624);

    // The finishing ingredients mark a finished vessel.
    Item* finished = world.add(5623, {8500, 8500, 0});
    // The two bits from 0x4000 up count the ingredients: 1, 2, then 3.
    const std::uint32_t expected[] = {0x4000, 0x8000, 0xC000};
    for (std::uint32_t flags : expected) {
        Item* ingredient = world.add(539, {8500, 8500, 30});
        world.landings[ingredient] = finished;
        call(dropFinishingIngredient, ingredient, nullptr);
        EXPECT_EQ(finished->flags() & 0xC000u, flags);
        // The tag is still 0 after the first ingredient, becomes 1492 with the second and keeps
        // that value with the third.
        EXPECT_EQ(finished->tag(), flags == 0x4000 ? 0 : 1492);
        EXPECT_TRUE(world.state(ingredient).destroyed);
    }
}

} // namespace
