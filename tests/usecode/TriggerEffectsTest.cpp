// Trigger effects (action 61) and the NPC actions 64, 85, 86 and 93, with action 74's footprint.
#include "TriggerFixture.h"

#include "motion/supports/MovingSupport.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "tests/support/RecordingSupport.h"
#include "tests/support/RecordingTriggerEffects.h"
#include "talk/GlobalFlags.h"
#include "usecode/ItemLights.h"
#include "usecode/TriggerEffects.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The calls the stand-in services note.
std::vector<std::string>& calls = testsupport::RecordingTriggerEffects::calls;

class TriggerEffectsTest : public TriggerFixture {
protected:
    TriggerEffectsTest()
    {
        weatherLatch = false;
        mapChangeLatch = false;
        lights = FakeUsecodeWorld::makeLightManager();
    }
    ~TriggerEffectsTest() override
    {
        ItemLights::clear();
        lights.reset();
    }

    testsupport::RecordingTriggerEffects effects;
    std::unique_ptr<LightManager> lights;
};

TEST_F(TriggerEffectsTest, EffectsChangeTheWorldAsTheirTableSays)
{
    Item* post = world.add(otherType, {0, 0, 0});
    Element model;
    model.minimum = Vector3(-5, -5, 0);
    model.maximum = Vector3(5, 5, 50);
    world.elements[post] = &model;
    NPCRecord* avatar = getNpcRecord(0);
    avatar->hitPoints = 20;
    struct Case {
        int effect;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"shrine 901"}}, {1, {"relight"}}, {2, {"roll 3.14"}}, {3, {"roll 0.00"}},
        {8, {"combat key"}}, {9, {}},         {10, {}},         {11, {}},
        {12, {"take"}},   {13, {"return"}},   {14, {"clear"}},  {15, {"helm"}},
        {16, {"leave helm"}}, {17, {"journal"}}, {23, {}},      {24, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        calls.clear();
        runTriggerEffect(c.effect, post);
        EXPECT_EQ(calls, c.expected);
    }
    EXPECT_EQ(avatar->hitPoints, 0) << "effect 17: the end";
    EXPECT_TRUE(mapChangeLatch);

    // In combat already: no key.
    testsupport::RecordingTriggerEffects::inCombat = true;
    calls.clear();
    runTriggerEffect(8, post);
    EXPECT_TRUE(calls.empty());

    // Lights 4 to 6 sit 1.2 model heights above the item; 7 takes the first away.
    runTriggerEffect(5, post);
    const LightSource* light = ItemLights::find(post);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getBaseColour()[0], 255);
    EXPECT_EQ(light->getBaseColour()[2], 255);
    EXPECT_FLOAT_EQ(light->getOffset().z, 60.0f);
    EXPECT_FLOAT_EQ(light->getRadius(), 500.0f);
    runTriggerEffect(6, post);
    EXPECT_EQ(ItemLights::find(post)->getBaseColour()[0], 132);
    runTriggerEffect(7, post);
    EXPECT_EQ(ItemLights::find(post), nullptr);
}

TEST_F(TriggerEffectsTest, StartingSkillsFollowTheCharacterChoice)
{
    NPCRecord* avatar = getNpcRecord(0);
    struct Case {
        int choice;
        int strength, dexterity, intelligence;
        int addedMana; // beyond what the intelligence raise gives
    };
    const Case cases[] = {
        {0, 0, 0, 2, 5}, {1, 0, 2, 0, 5}, {2, 2, 0, 0, 5}, {3, 0, 1, 1, 5},
        {4, 1, 1, 0, 5}, {5, 1, 0, 1, 5}, {6, 1, 1, 1, 0}, {7, 0, 0, 0, 15}, {9, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        avatar->strength = avatar->dexterity = avatar->intelligence = 3;
        avatar->mana = avatar->maxMana = 40;
        GlobalFlags::set(480, static_cast<std::uint8_t>(c.choice));
        calls.clear();
        runTriggerEffect(20, nullptr);
        EXPECT_EQ(avatar->strength, c.strength);
        EXPECT_EQ(avatar->dexterity, c.dexterity);
        EXPECT_EQ(avatar->intelligence, c.intelligence);
        EXPECT_EQ(avatar->maxMana, 10 * c.intelligence + c.addedMana);
        EXPECT_EQ(calls, (std::vector<std::string>{"sounds off", "sounds on"}));
    }
}

TEST_F(TriggerEffectsTest, ActionSixtyOneRunsTheEffectAndTheWeatherLatchStopsAHeldScript)
{
    // Effect 21, then a flag: the flag is set only while nobody is held by a conversation.
    startSystem({{1, {cmd(61, 0, itemType, 21), cmd(13, 0, 0, 7 | 1 << 9)}}});
    Item* plate = itemWithScript(otherType, 1, 0, 1, {0, 0, 0});
    world.add(itemType, {10, 0, 0}, Item::flagShown, 1);
    system->triggerItem(plate, 0, 0);
    EXPECT_TRUE(weatherLatch);
    EXPECT_EQ(GlobalFlags::get(7), 1);

    GlobalFlags::set(7, 0);
    getNpcRecord(9)->flags |= NPCFlag::ScriptHeld;
    system->triggerItem(plate, 0, 0);
    EXPECT_EQ(GlobalFlags::get(7), 0) << "the companion is in a conversation";
}

TEST_F(TriggerEffectsTest, NpcActionsSetActivityHostilityTurnsAndPeace)
{
    constexpr int npcType = 5;
    constexpr int wolfType = 30; // an NPC: action 85 looks among NPCs only
    // Each script runs one action on NPC 5 (which carries tag 1) and on an item of type 901.
    const auto run = [&](int opcode, int operand) {
        startSystem({{1, {cmd(opcode, 0, npcType, operand), cmd(opcode, 0, otherType, operand)}}});
        Item* plate = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
        world.npcCalls.clear();
        system->triggerItem(plate, 0, 0);
        world.destroy(plate);
    };
    Item* npc = world.add(npcType, {20, 0, 0}, Item::flagShown, 1);
    world.add(otherType, {30, 0, 0}, Item::flagShown, 1);
    world.avatarItem = world.add(0, {100, 0, 0});
    world.add(wolfType, {200, 0, 0}, Item::flagShown, 44);
    NPCRecord* record = getNpcRecord(npcType);

    run(64, 3 | 9 << 7);
    EXPECT_EQ(record->activityType, 3);
    EXPECT_EQ(record->activityArg, 9);
    EXPECT_NE(record->stateFlags & NPCStateFlag::ScheduleDirty, 0u);
    run(64, 0);
    EXPECT_EQ(record->stateFlags & NPCStateFlag::ScheduleDirty, 0u);

    // Operand 0 names the avatar; otherwise 85 and 86 look for the creature carrying the key as tag,
    // 85 with bit 15 for the nearest item of the key's type.
    const struct {
        int opcode, operand;
        std::vector<std::string> calls;
    } foes[] = {
        {85, 0, {"hostile 5 0"}}, {85, 44, {"hostile 5 30"}}, {85, 0x8000 | wolfType, {"hostile 5 30"}},
        {85, wolfType, {}},       {85, 0x8000 | 44, {}},      {86, 0, {"turn 5 0"}},
        {86, 44, {"turn 5 30"}},  {86, wolfType, {}},
    };
    for (const auto& foe : foes) {
        run(foe.opcode, foe.operand);
        EXPECT_EQ(world.npcCalls, foe.calls) << foe.opcode << " " << foe.operand;
    }
    npc->setFlags(npc->flags() & ~Item::flagShown);
    run(86, 0);
    EXPECT_TRUE(world.npcCalls.empty()) << "not in the fast area";
    npc->setFlags(npc->flags() | Item::flagShown);

    run(93, 3);
    EXPECT_EQ(world.npcCalls, (std::vector<std::string>{"engage 5 0"}));
    EXPECT_NE(record->stateFlags & NPCStateFlag::Passive, 0u);
    EXPECT_NE(record->flags & NPCFlag::Invulnerable, 0u);
    run(93, 0);
    EXPECT_EQ(world.npcCalls, (std::vector<std::string>{"engage 5 1"}));
    EXPECT_EQ(record->stateFlags & NPCStateFlag::Passive, 0u);
    EXPECT_EQ(record->flags & NPCFlag::Invulnerable, 0u);

    run(74, 0);
    EXPECT_EQ(world.npcCalls, (std::vector<std::string>{"footprint 5", "footprint 901"}));
    EXPECT_EQ(world.getProperty(npc, 76), 1);
}

TEST_F(TriggerEffectsTest, AReleasedPeacefulMarkIsGoneAndTheAvatarBreathesOnlyWithAController)
{
    NPCRecord* npc = getNpcRecord(5);
    npc->stateFlags |= NPCStateFlag::Passive | NPCStateFlag::Recovering;
    releasePeacefulMark(5);
    EXPECT_EQ(npc->stateFlags, NPCStateFlag::Recovering);
    releasePeacefulMark(5);
    EXPECT_EQ(npc->stateFlags, NPCStateFlag::Recovering);
    releasePeacefulMark(-1);
    world.avatarItem = world.add(0, {0, 0, 0});
    EXPECT_FALSE(avatarBreathesFreely());
    // Without the mount (or its seat) effect 22 leaves the avatar where it stands.
    runTriggerEffect(22, nullptr);
    EXPECT_EQ(world.position(world.avatarItem), WorldPoint(0, 0, 0));
}

// A mount that is a moving platform is told to place itself (command 7) before the avatar is
// seated; a seatless mount still leaves the avatar where it stands.
TEST_F(TriggerEffectsTest, EffectTwentyTwoSwitchesAPlatformMountToPlacingItself)
{
    NPCDataManager npcs;
    world.avatarItem = world.add(0, {0, 0, 0});
    Item* mount = world.add(otherType, {300, 0, 0}, Item::flagShown);
    npcs.setLiveItem(185, mount);
    npcs.setLiveItem(0, world.avatarItem);
    auto* platform = new testsupport::RecordingSupport(mount);
    runTriggerEffect(22, nullptr);
    EXPECT_EQ(platform->numbers(), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(world.position(world.avatarItem), WorldPoint(0, 0, 0));
    MovingSupport::destroyAll();
}

// A map change steps the schedules of the mount (185) and the companion (9) at once, and no other's.
TEST_F(TriggerEffectsTest, AMapChangeStepsTheSchedulesOfTheMountAndTheCompanionOnly)
{
    for (int npc : {9, 185, 7})
        getNpcRecord(npc)->stateFlags |= NPCStateFlag::ScheduleDirty;
    settleAfterMapChange();
    EXPECT_TRUE(getNpcRecord(9)->stateFlags & NPCStateFlag::ScheduleDirty) << "no activity manager";

    ActivityScheduleTable schedules;
    settleAfterMapChange();
    EXPECT_FALSE(getNpcRecord(9)->stateFlags & NPCStateFlag::ScheduleDirty);
    EXPECT_FALSE(getNpcRecord(185)->stateFlags & NPCStateFlag::ScheduleDirty);
    EXPECT_TRUE(getNpcRecord(7)->stateFlags & NPCStateFlag::ScheduleDirty);
}

// The avatar, the companion and the mount with its support; the companion's record is bound by
// each test.
class AboardTheMount : public TriggerEffectsTest {
protected:
    AboardTheMount()
    {
        npcs.setLiveItem(0, avatar);
        npcs.setLiveItem(185, mount);
    }
    ~AboardTheMount() override { MovingSupport::destroyAll(); }

    NPCDataManager npcs;
    Item* avatar = world.add(0, {0, 0, 0});
    Item* companion = world.add(9, {10, 0, 0});
    Item* mount = world.add(otherType, {300, 0, 0}, Item::flagShown);
    MovingSupport* support = new MovingSupport(mount);
};

// After a map change aboard the mount, the avatar and the companion ride its support; without the
// companion nobody is seated.
TEST_F(AboardTheMount, RidersAreSeatedOnTheMountOnlyWithAllThreeCharacters)
{
    seatRidersOnMount();
    EXPECT_TRUE(support->riders().empty());

    npcs.setLiveItem(9, companion);
    seatRidersOnMount();
    EXPECT_NE(support->findRider(avatar), nullptr);
    EXPECT_NE(support->findRider(companion), nullptr);
    EXPECT_EQ(support->riders().size(), 2u);
}

// Only a map change after effect 23 seats the riders, and it takes the latch with it.
TEST_F(AboardTheMount, AMapChangeSeatsTheRidersOnlyAfterEffectTwentyThree)
{
    npcs.setLiveItem(9, companion);
    settleAfterMapChange();
    EXPECT_TRUE(support->riders().empty());

    runTriggerEffect(23, nullptr);
    settleAfterMapChange();
    EXPECT_FALSE(mapChangeLatch);
    EXPECT_NE(support->findRider(avatar), nullptr);
    EXPECT_NE(support->findRider(companion), nullptr);
}

} // namespace
