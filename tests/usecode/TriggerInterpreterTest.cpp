#include "TriggerFixture.h"
#include "audio/movie/MoviePlayer.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/AvatarMovementCon.h"
#include "effects/WeatherSystem.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/AvatarControl.h"
#include "platform/win/FileSystem.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"
#include "tests/support/PlainMovie.h"
#include "usecode/UsecodeTables.h"
#include "usecode/MapChanger.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <set>

namespace {

TriggerCommand setFlag(int flag, int value)
{
    return cmd(13, 0, 0, flag | value << 9);
}
TriggerCommand testFlag(int flag, int v, bool below, int label)
{
    return cmd(14, 0, 0, flag | v << 9 | (below ? 0x1000 : 0) | label << 13);
}
TriggerCommand label(int n)
{
    return cmd(22, 0, 0, n);
}
// Action 6 with script bit 0x4: item flag 0x8 on the targets of the type.
TriggerCommand markType(int type)
{
    return cmd(6, 0, type, 0x4);
}

int marked(FakeUsecodeWorld& world, int type)
{
    int n = 0;
    for (Item* item : world.ofType(type))
        n += (item->flags() & 0x8) ? 1 : 0;
    return n;
}

using TriggerInterpreterTest = TriggerFixture;

TEST_F(TriggerInterpreterTest, FlagsAreSetAndTestedAndJumpsFollowTheirLabels)
{
    startSystem({{1,
                  {setFlag(5, 3), testFlag(5, 2, false, 1), setFlag(6, 1), label(1), setFlag(7, 1),
                   testFlag(5, 3, false, 2), setFlag(8, 1), testFlag(5, 4, true, 3), setFlag(9, 1), label(2),
                   label(3), setFlag(10, 1)}}});
    Item* sign = itemWithScript(itemType, 1, 0, 1);
    system->triggerItem(sign, 0, 0);
    EXPECT_EQ(GlobalFlags::get(5), 3);
    EXPECT_EQ(GlobalFlags::get(6), 0); // 3 above 2: jumped over
    EXPECT_EQ(GlobalFlags::get(7), 1);
    EXPECT_EQ(GlobalFlags::get(8), 1); // 3 is not above 3
    EXPECT_EQ(GlobalFlags::get(9), 0); // 3 below 4: jumped to label 3
    EXPECT_EQ(GlobalFlags::get(10), 1);

    // Started at a label, the script begins after it.
    GlobalFlags::clear();
    system->triggerItem(sign, 0, 2);
    EXPECT_EQ(GlobalFlags::get(5), 0);
    EXPECT_EQ(GlobalFlags::get(10), 1);
    // A missing start label runs nothing.
    GlobalFlags::clear();
    system->triggerItem(sign, 0, 9);
    EXPECT_EQ(GlobalFlags::get(10), 0);
}

TEST_F(TriggerInterpreterTest, RunsOnlyWhilePlayingForTaggedItemsOrNpcs)
{
    startSystem({{1, {setFlag(1, 1)}}});
    Item* untagged = itemWithScript(itemType, 0, 0, 1);
    Item* npc = itemWithScript(44, 0, 0, 1);
    Item* tagged = itemWithScript(itemType, 3, 1, 1);
    system->triggerItem(untagged, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 0);
    world.mode = 3;
    system->triggerItem(npc, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 0);
    world.mode = 1;
    system->triggerItem(tagged, 0, 0); // trigger 0 of this one has no script
    EXPECT_EQ(GlobalFlags::get(1), 0);
    system->triggerItem(tagged, 1, 0);
    EXPECT_EQ(GlobalFlags::get(1), 1);
    GlobalFlags::clear();
    system->triggerItem(npc, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 1);
}

TEST_F(TriggerInterpreterTest, TargetsByTypeTagPlaceAndSelf)
{
    // Tag class 17: the trigger's tag + 1, with base type 900 (902 is a kind of 900).
    startSystem({{1, {markType(itemType)}},
                 {2, {cmd(6, 17, itemType, 0x4)}},
                 {3, {cmd(20, 0, 0, 0x4), markType(itemType)}},
                 {4, {cmd(44, 0, 0, 0x8000 | 200), markType(itemType)}},
                 {5, {cmd(6, 17, 8191, 0x4)}}});
    Item* trigger = itemWithScript(itemType, 6, 0, 1, {0, 0, 0});
    Item* near = world.add(itemType, {150, 0, 0}, Item::flagShown, 7);
    Item* kind = world.add(902, {0, 150, 0}, Item::flagShown, 7);
    Item* hidden = world.add(itemType, {300, 0, 0}, 0, 7);
    Item* far = world.add(itemType, {2000, 0, 0}, Item::flagShown, 7);
    Item* other = world.add(otherType, {10, 0, 0}, Item::flagShown, 7);
    const auto reset = [&] {
        for (Item* item : {trigger, near, kind, hidden, far, other})
            item->setFlags(item->flags() & ~0x8u);
    };
    const auto isMarked = [](const Item* item) { return (item->flags() & 0x8) != 0; };

    system->triggerItem(trigger, 0, 0);
    EXPECT_TRUE(isMarked(trigger));
    EXPECT_TRUE(isMarked(near));
    EXPECT_FALSE(isMarked(kind)); // another type
    EXPECT_FALSE(isMarked(hidden)); // outside the fast area
    EXPECT_FALSE(isMarked(far)); // beyond 1280
    EXPECT_FALSE(isMarked(other));

    reset();
    world.setProperty(trigger, 62, 2);
    system->triggerItem(trigger, 0, 0);
    EXPECT_FALSE(isMarked(trigger)); // tag 6, not 7
    EXPECT_TRUE(isMarked(near));
    EXPECT_TRUE(isMarked(kind));

    reset();
    world.setProperty(trigger, 62, 3); // include self off, outside on
    system->triggerItem(trigger, 0, 0);
    EXPECT_FALSE(isMarked(trigger));
    EXPECT_TRUE(isMarked(hidden));

    reset();
    world.setProperty(trigger, 62, 4); // radius 200
    system->triggerItem(trigger, 0, 0);
    EXPECT_TRUE(isMarked(near));
    EXPECT_FALSE(isMarked(hidden));

    reset();
    world.setProperty(trigger, 62, 5); // any type with tag 7
    system->triggerItem(trigger, 0, 0);
    EXPECT_TRUE(isMarked(near) && isMarked(kind) && isMarked(other));
    EXPECT_FALSE(isMarked(trigger));
}

TEST_F(TriggerInterpreterTest, NearestTargetAndItsBearing)
{
    startSystem({{1, {cmd(29, 0, itemType, 0)}}});
    Item* trigger = itemWithScript(otherType, 1, 0, 1, {1000, 1000, 0});
    world.add(itemType, {1100, 1000, 0});
    Item* nearest = world.add(itemType, {1000, 950, 0});
    world.add(itemType, {1300, 1300, 0});
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(system->registers().nearest.get(), nearest);
    EXPECT_FLOAT_EQ(system->registers().nearestDistance, 50.0f);
    EXPECT_NEAR(std::fabs(system->registers().nearestBearing), 3.14159265f, 1e-5f);
}

TEST_F(TriggerInterpreterTest, TargetListServesExactlyOneAction)
{
    startSystem({{1, {cmd(33, 0, itemType, 3), markType(itemType), cmd(6, 0, itemType, 0x20)}},
                 {2, {cmd(33, 0, itemType, 3), label(5), markType(itemType)}}});
    Item* trigger = itemWithScript(otherType, 1, 0, 1, {0, 0, 0});
    for (int n = 0; n < 5; ++n)
        world.add(itemType, {n * 10, 0, 0});
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(marked(world, itemType), 3);
    int second = 0;
    for (Item* item : world.ofType(itemType))
        second += (item->flags() & 0x400) ? 1 : 0;
    EXPECT_EQ(second, 5);

    for (Item* item : world.ofType(itemType))
        item->setFlags(Item::flagShown);
    world.setProperty(trigger, 62, 2); // a label uses up the list
    system->triggerItem(trigger, 0, 0);
    EXPECT_EQ(marked(world, itemType), 5);
}

TEST_F(TriggerInterpreterTest, LoopLimitCutsARunawayScript)
{
    // Each pass adds one to the trigger's property 60.
    startSystem({{1, {label(1), cmd(25, 0, itemType, 0), cmd(23, 0, 0, 1)}}});
    Item* loop = itemWithScript(itemType, 1, 0, 1);
    system->triggerItem(loop, 0, 0);
    EXPECT_EQ(world.getProperty(loop, 60), 51); // 50 jumps
    EXPECT_EQ(logged("Stopping Endless Trigger Loop!"), 1);
    world.setProperty(loop, 60, 0);
    system->triggerItem(loop, 0, 1);
    EXPECT_EQ(world.getProperty(loop, 60), 50); // the start at the label counts as one
}

TEST_F(TriggerInterpreterTest, ScriptsThatRunEachOtherStopAtTheirBudget)
{
    // Two items whose script runs the script of every 900 again: the runs double at each level.
    startSystem({{1, {cmd(25, 0, itemType, 0), cmd(40, 0, itemType, 0)}}, {2, {setFlag(1, 1)}}});
    Item* first = itemWithScript(itemType, 1, 0, 1);
    itemWithScript(itemType, 1, 0, 1);
    system->triggerItem(first, 0, 0);
    EXPECT_EQ(logged("used up"), 1);
    EXPECT_EQ(system->nesting(), 0);
    EXPECT_GT(world.getProperty(first, 60), 100);
    // A chain one item deep stops at the nesting limit instead.
    startSystem({{1, {cmd(40, 0, otherType, 0)}}, {2, {setFlag(1, 1)}}});
    Item* chain = itemWithScript(otherType, 1, 0, 1);
    const int nestedBefore = logged("nested 32 deep");
    system->triggerItem(chain, 0, 0);
    EXPECT_EQ(logged("nested 32 deep"), nestedBefore + 1);
    // The next run has its budget again.
    world.setProperty(chain, 62, 2);
    system->triggerItem(chain, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 1);
    // A fault is logged once per trigger system: the same chain again only under a new one.
    world.setProperty(chain, 62, 1);
    system->triggerItem(chain, 0, 0);
    EXPECT_EQ(logged("nested 32 deep"), nestedBefore + 1);
    startSystem({{1, {cmd(40, 0, otherType, 0)}}});
    system->triggerItem(chain, 0, 0);
    EXPECT_EQ(logged("nested 32 deep"), nestedBefore + 2);
}

TEST_F(TriggerInterpreterTest, TalkActionRunsTheTargetsScriptNestedAndAUseLoopStopsAtTheNestingLimit)
{
    // Action 48 sends a use event, whose default handler runs the target's trigger 0: the 901's
    // script is shorter than its caller's, which must go on with its own next command.
    startSystem({{1, {cmd(48, 0, otherType, 3), setFlag(1, 1)}},
                 {2, {setFlag(2, 1)}},
                 {3, {cmd(25, 0, otherType + 2, 0), cmd(48, 0, otherType + 2, 3)}}});
    Item* caller = itemWithScript(itemType, 1, 0, 1, {0, 0, 0});
    itemWithScript(otherType, 1, 0, 2, {20, 0, 0});
    system->triggerItem(caller, 0, 0);
    EXPECT_EQ(GlobalFlags::get(2), 1);
    EXPECT_EQ(GlobalFlags::get(1), 1);

    // An item that talks to itself: each run counts in property 60 and uses the item again.
    Item* looping = itemWithScript(otherType + 2, 1, 0, 3, {2000, 2000, 0});
    system->triggerItem(looping, 0, 0);
    EXPECT_EQ(world.getProperty(looping, 60), TriggerSystem::maxNesting);
    EXPECT_EQ(system->nesting(), 0);
    EXPECT_EQ(system->currentRun(), nullptr);
}

TEST_F(TriggerInterpreterTest, NestedScriptsRestoreTheirCallersState)
{
    // The outer script sets tag register 7, runs trigger 0 of the 901 item (which sets its own tag
    // register and leaves a list of one pending), then compares its register with 7 and marks.
    startSystem({{1,
                  {cmd(17, 0, 0, 7), cmd(40, 0, otherType, 0), cmd(47, 0, 0, 7 << 8 | 2 << 5), setFlag(20, 1),
                   label(2), markType(itemType)}},
                 {2, {cmd(17, 0, 0, 99), setFlag(30, 1), cmd(33, 0, itemType, 1)}}});
    Item* outer = itemWithScript(otherType + 1, 1, 0, 1, {0, 0, 0});
    itemWithScript(otherType, 1, 0, 2, {20, 0, 0});
    for (int n = 0; n < 4; ++n)
        world.add(itemType, {n * 10, 50, 0});
    system->triggerItem(outer, 0, 0);
    EXPECT_EQ(GlobalFlags::get(30), 1);
    EXPECT_EQ(GlobalFlags::get(20), 0); // the register came back as 7
    // The nested list stayed with the nested run: the outer action searched and marked all four.
    EXPECT_EQ(marked(world, itemType), 4);
    EXPECT_EQ(system->registers().tagRegister, 7);
}

TEST_F(TriggerInterpreterTest, CountsDecideJumpsAndOneShotClearsTheTag)
{
    // Count the 900s shown (3): "= 3" jumps to label 1 past flag 1; then one-shot.
    startSystem({{1, {cmd(19), cmd(21, 0, itemType, 3 << 8 | 0 | 1 << 5), setFlag(1, 1), label(1), setFlag(2, 1),
                      cmd(21, 0, itemType, 3 << 8 | 3 | 2 << 5), setFlag(3, 1), label(2)}}});
    Item* counter = itemWithScript(otherType, 4, 0, 1, {0, 0, 0});
    for (int n = 0; n < 3; ++n)
        world.add(itemType, {n * 10, 0, 0});
    world.add(itemType, {40, 0, 0}, 0x40110); // disappeared and hidden: not counted
    system->triggerItem(counter, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 0);
    EXPECT_EQ(GlobalFlags::get(2), 1);
    EXPECT_EQ(GlobalFlags::get(3), 1); // 3 is not below 3
    EXPECT_EQ(counter->tag(), 0);
}

TEST_F(TriggerInterpreterTest, ShortEntriesAndMissingEndsRunOnlyTheirOwnCommands)
{
    std::vector<TriggerCommand> longScript;
    for (int n = 0; n < 10; ++n)
        longScript.push_back(setFlag(40 + n, 1));
    std::vector<std::uint8_t> shortScript = TriggerArchiveWriter::encode({setFlag(50, 1), setFlag(51, 1)});
    shortScript.resize(12 + 3); // no end command, and a partial command after
    std::vector<std::uint8_t> full;
    for (int n = 0; n < 85; ++n) {
        const auto bytes = TriggerArchiveWriter::encode({setFlag(60, n % 7)});
        full.insert(full.end(), bytes.begin(), bytes.begin() + 6);
    }
    // Entry 4 holds two whole commands and no end; entry 5 follows it directly in the file.
    std::vector<std::uint8_t> noEnd = TriggerArchiveWriter::encode({setFlag(52, 1), setFlag(53, 1)});
    noEnd.resize(12);
    const std::string path = dir.file("triggers.flx");
    ASSERT_TRUE(TriggerArchiveWriter::writeEntries(path,
                                                   {{1, TriggerArchiveWriter::encode(longScript)},
                                                    {2, shortScript},
                                                    {3, full},
                                                    {4, noEnd},
                                                    {5, TriggerArchiveWriter::encode({setFlag(70, 1)})}},
                                                   16));
    system = TriggerSystem::create(path, false);
    ASSERT_NE(system, nullptr);

    system->triggerItem(itemWithScript(itemType, 1, 0, 1), 0, 0);
    EXPECT_EQ(GlobalFlags::get(49), 1);
    GlobalFlags::clear();
    system->triggerItem(itemWithScript(itemType, 1, 0, 2), 0, 0);
    EXPECT_EQ(GlobalFlags::get(51), 1);
    for (int n = 40; n < 50; ++n)
        EXPECT_EQ(GlobalFlags::get(n), 0) << n;
    system->triggerItem(itemWithScript(itemType, 1, 0, 3), 0, 0);
    EXPECT_EQ(GlobalFlags::get(60), 84 % 7);
    system->triggerItem(itemWithScript(itemType, 1, 0, 4), 0, 0);
    EXPECT_EQ(GlobalFlags::get(53), 1);
    EXPECT_EQ(GlobalFlags::get(70), 0); // the next entry's command is not part of the script
    // An id beyond the archive runs nothing.
    GlobalFlags::clear();
    system->triggerItem(itemWithScript(itemType, 1, 0, 40), 0, 0);
    EXPECT_EQ(GlobalFlags::get(60), 0);
}

TEST_F(TriggerInterpreterTest, ValuesOutsideTheirTablesAreIgnoredAndLoggedOnce)
{
    NPCRecord* avatar = getNpcRecord(0);
    avatar->hitPoints = 10;
    startSystem({{1,
                  {cmd(98, 0, 0, 9 | 2 << 8 | 3 << 4), cmd(98, 0, 0, 9), cmd(98, 0, 0, 1 | 2 << 8 | 3 << 4),
                   cmd(3, 0, itemType, 7 | 5 << 4), cmd(3, 0, itemType, 1 | 5 << 4), cmd(80, 0, 0, 4 | 12 << 12),
                   cmd(80, 0, 0, 4 | 2 << 12)}}});
    Item* item = itemWithScript(itemType, 1, 0, 1);
    world.add(0, {120, 100, 0});
    system->triggerItem(item, 0, 0);
    system->triggerItem(item, 0, 0);
    EXPECT_EQ(avatar->dexterity, 3);
    EXPECT_EQ(world.getProperty(item, 16), 5);
    EXPECT_EQ(logged("names skill 9"), 1);
    EXPECT_EQ(logged("selector outside"), 1);
    EXPECT_EQ(logged("damage type outside"), 1);
    EXPECT_EQ(avatar->blows(), 2); // the two blows of damage type 4
    EXPECT_EQ(avatar->lastBlow().damageBits, 4u);
}

TEST_F(TriggerInterpreterTest, AvatarManaSkillsAndTimeOfDay)
{
    NPCRecord* avatar = getNpcRecord(0);
    avatar->maxMana = 20;
    avatar->mana = 5;
    startSystem({{1, {cmd(82, 0, 0, 30), cmd(95, 0, 0, 3), cmd(82, 0, 0, 1 << 12 | 4), cmd(83, 0, 0, 23 | 0x1000 | 1 << 13),
                      setFlag(1, 1), label(1), cmd(63, 0, 0, 0x8000 | 60), cmd(58, 0, 0, 59 | 2 << 13), setFlag(2, 1),
                      label(2)}}});
    Item* item = itemWithScript(itemType, 1, 0, 1);
    system->triggerItem(item, 0, 0);
    EXPECT_EQ(avatar->maxMana, 24);
    EXPECT_EQ(avatar->mana, 21); // min(30, 20), less 3, then 4 more with the maximum
    EXPECT_EQ(GlobalFlags::get(1), 0); // 21 below 23
    EXPECT_EQ(world.clock, 540000u); // one hour on
    EXPECT_EQ(GlobalFlags::get(2), 0); // 60 minutes above 59
    world.clock = 1410 * 9000;
    system->triggerItem(item, 0, 0);
    EXPECT_EQ(world.clock, 12951000u); // never past 23:59
}

// Command 88 tests that every heads-up element its bits 0 to 7 select is available (bit n: element
// 0, 1, 2, 5, 6, 7, 8, 9); flag 1 is set when the test fails and the jump is not taken.
TEST_F(TriggerInterpreterTest, HudTestNeedsEverySelectedElementAvailable)
{
    Item* item = itemWithScript(itemType, 1, 0, 1);
    const int elementOfBit[8] = {0, 1, 2, 5, 6, 7, 8, 9};
    const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto passes = [&](int bits, const std::set<int>& available) {
        world.hudAvailable = available;
        GlobalFlags::clear();
        startSystem({{1, {cmd(88, 0, 0, bits | 1 << 13), setFlag(1, 1), label(1)}}});
        system->triggerItem(item, 0, 0);
        return GlobalFlags::get(1) == 0;
    };
    for (int bit = 0; bit < 8; ++bit) {
        std::set<int> allBut = all;
        allBut.erase(elementOfBit[bit]);
        EXPECT_TRUE(passes(1 << bit, {elementOfBit[bit]})) << bit;
        EXPECT_FALSE(passes(1 << bit, allBut)) << bit;
    }
    // Several bits need all their elements; 3, 4 and 10 are never asked about.
    EXPECT_TRUE(passes(0xFF, {0, 1, 2, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(passes(0xFF, {0, 1, 2, 5, 6, 7, 8}));
    EXPECT_TRUE(passes(0x05 | 0x1F00, {0, 2}));
    // No bits in 0 to 7: no test, so no jump even with everything available.
    EXPECT_FALSE(passes(0, all));
    EXPECT_FALSE(passes(0x1F00, all));
}

// Command 62 dresses the avatar in the armour set its operand names.
TEST_F(TriggerInterpreterTest, ArmourLookCommandPassesItsSet)
{
    startSystem({{1, {cmd(62, 0, 0, 3), cmd(62, 0, 0, 0)}}});
    system->triggerItem(itemWithScript(itemType, 1, 0, 1), 0, 0);
    EXPECT_EQ(world.armourLooks, (std::vector<int>{3, 0}));
}

// Command 52 calls every fighting combatant of the game's combat system off its fight for good.
TEST_F(TriggerInterpreterTest, WithdrawCommandCallsEveryCombatantOff)
{
    resetNpcTable();
    CombatSystem combat;
    for (const int npc : {30, 31}) {
        npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 40;
        combat.addCombatant(npc)->engaged = 1;
    }
    startSystem({{1, {cmd(52, 0, 0, 0)}}});
    system->triggerItem(itemWithScript(itemType, 1, 0, 1), 0, 0);
    for (const int npc : {30, 31}) {
        const Combatant* c = combat.getCombatant(npc);
        ASSERT_NE(c, nullptr) << npc;
        EXPECT_EQ(c->withdrawing, 1) << npc;
        EXPECT_EQ(c->engaged, 0) << npc;
    }
    resetNpcTable();
}

// Command 99 fades the screen: two amounts and a direction start a fade; otherwise black or off.
TEST_F(TriggerInterpreterTest, FadeCommandDrivesTheWeathersScreenFade)
{
    startSystem({{1, {cmd(99, 0, 0, 10 | 20 << 8)}}, {2, {cmd(99, 0, 0, 0x80)}}, {3, {cmd(99, 0, 0, 0)}}});
    system->triggerItem(itemWithScript(itemType, 1, 0, 1), 0, 0);
    EXPECT_EQ(weatherSystem.fadeActive, 1);
    EXPECT_EQ(weatherSystem.fadeInterval1, 10);
    EXPECT_EQ(weatherSystem.fadeInterval2, 20);
    EXPECT_EQ(weatherSystem.fadeStep, 1);
    system->triggerItem(itemWithScript(itemType, 2, 0, 2), 0, 0);
    EXPECT_EQ(weatherSystem.fadeActive, 0);
    system->triggerItem(itemWithScript(itemType, 3, 0, 3), 0, 0);
    EXPECT_EQ(weatherSystem.fadeLevel1, 255);
    EXPECT_EQ(weatherSystem.fadeLevel2, 255);
    weatherSystem.fadeOff();
}

TEST_F(TriggerInterpreterTest, SoundAndMusicCommandsReachTheSoundHooks)
{
    startSystem({{1, {cmd(51, 0, 0, 5 | 2 << 13), cmd(76, 0, 0, 0x1FFF | 7 << 13), cmd(77, 0, 0, 2 << 13),
                      cmd(53, 0, 0, 3 | 4 << 8), cmd(54, 0, 0, 2)}}});
    Item* box = itemWithScript(itemType, 9, 0, 1);
    system->triggerItem(box, 0, 0);
    const std::vector<std::string> expected = {"sample 5 loop 0 key 2 volume 100", "sample 8191 loop 1 key 7 volume 100",
                                               "stop 2", "push 9 1 3 400", "pop 9 200"};
    EXPECT_EQ(world.sounds, expected);
}

TEST_F(TriggerInterpreterTest, MovieThatCannotPlayRunsTriggerThreeAndTheScriptGoesOn)
{
    startSystem({{1, {cmd(55, 0, 0, 4), setFlag(2, 1)}}, {2, {setFlag(3, 1), cmd(17, 0, 0, 500)}}});
    Item* screen = itemWithScript(itemType, 9, 0, 1);
    itemWithScript(itemType, 9, 3, 2);
    world.setProperty(screen, 59, 2 << 16);
    system->triggerItem(screen, 0, 0);
    EXPECT_EQ(GlobalFlags::get(3), 1);
    EXPECT_EQ(GlobalFlags::get(2), 1);
    EXPECT_FALSE(system->moviePlaying);
    EXPECT_FALSE(system->soundPaused());
}

// A script's movie started while another script's plays: the movie it displaces reports that it
// did not play (trigger 3) to its own item, the new one its end (trigger 2) to the item that
// started it, and the sound stays paused until the last of them has ended.
TEST_F(TriggerInterpreterTest, AMovieStartedOverAnotherReportsEachEndToItsOwnItem)
{
    testsupport::TempDir movies;
    std::string error;
    for (int movie : {0, 2})
        ASSERT_TRUE(testsupport::writePlainMovie(movies.file(movieTable[movie]), 32, 24, 3,
                                                 [](int n) { return 0x202020u * static_cast<std::uint32_t>(n); }, &error))
            << error;
    const std::string savedPath = moviePath;
    moviePath = movies.path();
    movieHost = MovieHost{};

    // Items 1 and 2 start movies 0 and 2; their triggers 2 and 3 set flags 10 + 2 x item + trigger.
    startSystem({{1, {cmd(55, 0, 0, 0)}}, {2, {cmd(55, 0, 0, 2)}}, {3, {setFlag(14, 1)}}, {4, {setFlag(15, 1)}},
                 {5, {setFlag(16, 1)}}, {6, {setFlag(17, 1)}}});
    Item* first = itemWithScript(itemType, 9, 0, 1);
    world.setProperty(first, 59, 4 << 16 | 3);
    Item* second = itemWithScript(itemType, 9, 0, 2);
    world.setProperty(second, 59, 6 << 16 | 5);

    system->triggerItem(first, 0, 0);
    ASSERT_NE(currentMoviePlayer(), nullptr);
    pumpMovie();
    system->triggerItem(second, 0, 0);
    EXPECT_EQ(GlobalFlags::get(15), 1) << "the displaced movie's item hears it did not play";
    EXPECT_EQ(GlobalFlags::get(14), 0);
    EXPECT_EQ(GlobalFlags::get(16) + GlobalFlags::get(17), 0) << "the second movie has not ended";
    EXPECT_TRUE(system->moviePlaying);
    EXPECT_TRUE(system->soundPaused());

    testsupport::playMoviesToTheirEnd();
    EXPECT_EQ(GlobalFlags::get(16), 1) << "the second movie's item hears its end";
    EXPECT_EQ(GlobalFlags::get(17), 0);
    EXPECT_FALSE(system->moviePlaying);
    EXPECT_FALSE(system->soundPaused());
    moviePath = savedPath;
}

TEST_F(TriggerInterpreterTest, MapChangeEndsTheScriptOnlyWhenItsMarkerExists)
{
    startSystem({{1, {cmd(31, 1 + 16, 0, 7), setFlag(1, 1)}}});
    Item* gate = itemWithScript(itemType, 4, 0, 1);
    system->triggerItem(gate, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 1);
    EXPECT_EQ(countProcesses(-1), 0);

    // With the marker (tag 4 + 1) the changer starts and the script ends at once.
    GlobalFlags::clear();
    Item* marker = world.add(markerType, {900, 900, 0}, 0, 5);
    system->triggerItem(gate, 0, 0);
    EXPECT_EQ(GlobalFlags::get(1), 0);
    EXPECT_EQ(countProcesses(-1), 1);
    EXPECT_EQ(world.mapChanging, 1);
    runProcesses();
    ASSERT_EQ(world.mapChanges.size(), 1u);
    EXPECT_EQ(world.mapChanges[0].map, 7);
    EXPECT_EQ(world.mapChanges[0].destination, marker);
    EXPECT_EQ(world.mapChanges[0].flags, 0x8000u);
    EXPECT_EQ(world.mapChanging, 0);

    // Departure and arrival effects: the change waits one run for the departure effect.
    world.setProperty(gate, 62, 2);
    startSystem({{2, {cmd(31, 1 + 16, 0, 0x100)}}});
    system->triggerItem(gate, 0, 0);
    runProcesses();
    EXPECT_EQ(world.mapChanges.size(), 1u);
    runProcesses();
    ASSERT_EQ(world.mapChanges.size(), 2u);
    EXPECT_EQ(world.mapChanges[1].map, world.map);
    EXPECT_EQ(world.mapChanges[1].flags, 0xC000u);
    EXPECT_EQ(world.mapChanging, 0);

    // A changer ended while it waits (a load kills every process) lets go of what it held.
    system->triggerItem(gate, 0, 0);
    EXPECT_EQ(world.mapChanging, 1);
    killAllProcesses();
    initProcessTable();
    EXPECT_EQ(world.mapChanging, 0);
    EXPECT_EQ(world.mapChanges.size(), 2u);
}

struct Talk {
    int type;
    int state;
    bool busy;
    int nestedRan;
};
std::vector<Talk> talks;
void recordTalk(UsecodeArgs* args)
{
    // A script run while the narrator is being started is refused.
    GlobalFlags::set(1, 0);
    triggerSystem->triggerItem(args->item.get(), 1, 0);
    talks.push_back({args->item.get()->type(), conversationEntryState, triggerSystem->busy, GlobalFlags::get(1)});
}

TEST_F(TriggerInterpreterTest, NarratorAndTalkCommandsUseTheItemInTheirState)
{
    const UsecodeHandlerRow rows[] = {{215, usecodeEvent::Use, 0, recordTalk},
                                      {otherType, usecodeEvent::Use, 0, recordTalk},
                                      {0, 0, 0, nullptr}};
    const std::span<const UsecodeHandlerRow> tables[] = {rows};
    const std::vector<UsecodeHandler> shared = buildUsecodeTablesFrom(tables);
    talks.clear();
    startSystem({{1, {cmd(48, 0, 215, 7), cmd(48, 0, otherType, 3), cmd(48, 0, otherType, 0), cmd(48, 0, 215, 0)}},
                 {2, {setFlag(1, 1)}}});
    Item* speaker = itemWithScript(itemType, 1, 0, 1);
    world.setProperty(speaker, 62, 1 | 2 << 16);
    itemWithScript(otherType, 1, 1, 2);
    system->triggerItem(speaker, 0, 0);
    ASSERT_EQ(talks.size(), 2u);
    EXPECT_EQ(talks[0].type, 215);
    EXPECT_EQ(talks[0].state, 7);
    EXPECT_TRUE(talks[0].busy);
    EXPECT_EQ(talks[0].nestedRan, 0);
    EXPECT_EQ(talks[1].type, otherType);
    EXPECT_EQ(talks[1].state, 3);
    EXPECT_FALSE(talks[1].busy);
    EXPECT_EQ(talks[1].nestedRan, 1);
    EXPECT_EQ(speaker->type(), itemType);
    EXPECT_EQ(world.getProperty(speaker, 89), 1);
    EXPECT_EQ(conversationEntryState, 0);
    EXPECT_FALSE(system->busy);
    // A talk is a use of the item, with its sound; a talk command closes the target's text first,
    // and with operand 0 does nothing else.
    EXPECT_EQ(autoUseSounds, (std::vector<int>{215, otherType}));
    EXPECT_EQ(world.gumpsClosed, (std::vector<int>{otherType, otherType, itemType}));
}

// The game's objects that commands 92, 94, 96 and 49 reach: the camera controller's two switches
// (bits 0 and 1), the avatar control's input lock (bit 0 releases), the free breathing of the
// avatar body's controller (bit 0 ends it) and an NPC's schedule stack (bit 8 calls the entry of
// the code in bits 0 to 7, else it replaces the current one).
TEST_F(TriggerInterpreterTest, CameraSwitchesInputLockBreathingAndSchedulesTakeTheOperandBits)
{
    constexpr int Smith = 40;
    static CameraController* camera = nullptr;
    static AvatarMovementCon* body = nullptr;
    WorldView view;
    CameraController controller(&view);
    camera = &controller;
    const ScriptedCameraHooks savedHooks = ScriptedCameraHooks::get();
    ScriptedCameraHooks::get().camera = [] { return camera; };
    AvatarControl control;
    processTable().setRegistrationEnabled(false);
    AvatarMovementCon avatarBody;
    processTable().setRegistrationEnabled(true);
    body = &avatarBody;
    world.avatarItem = world.add(0, {300, 300, 0});
    QOMovementCon::setControllerLookup([](const ItemHandle&) -> QOMovementCon* { return body; });
    const ActivityScheduleTable schedules;

    startSystem({{1, {cmd(92, 0, 0, 3), cmd(94, 0, 0, 0), cmd(96, 0, 0, 0), cmd(49, 0, Smith, 0x100 | 5)}},
                 {2, {cmd(92, 0, 0, 2), cmd(94, 0, 0, 1), cmd(96, 0, 0, 1), cmd(49, 0, Smith, 7),
                      cmd(49, 0, 400, 0x100 | 9)}}});
    Item* on = itemWithScript(itemType, 1, 0, 1);
    Item* off = itemWithScript(itemType, 1, 0, 2);
    const struct {
        Item* trigger;
        std::int32_t first, second;
        bool locked, freeBreathing;
        int scheduleTop;
    } steps[] = {{on, 1, 1, true, true, 5}, {off, 0, 1, false, false, 7}};
    for (const auto& step : steps) {
        system->triggerItem(step.trigger, 0, 0);
        EXPECT_EQ(controller.overrideActive, step.first);
        EXPECT_EQ(controller.secondOverride, step.second);
        EXPECT_EQ(control.locked(), step.locked);
        EXPECT_EQ(avatarBody.breathProtected(), step.freeBreathing);
        // Called on top of entry 0, then replaced in place.
        EXPECT_EQ(npcTable[Smith].scheduleDepth, 1);
        EXPECT_EQ(npcTable[Smith].scheduleStack[1], step.scheduleTop);
    }
    EXPECT_EQ(npcTable[400].scheduleDepth, 0) << "only NPCs of npc.flx have schedules";
    EXPECT_EQ(logged("Trigger command"), 0);

    QOMovementCon::setControllerLookup(nullptr);
    ScriptedCameraHooks::get() = savedHooks;
}

TEST(TriggerArchiveTest, MissingArchiveIsReportedAndNotCreated)
{
    testsupport::TempDir dir;
    std::vector<std::string> log;
    setLogSink([&](const char* text) { log.emplace_back(text); });
    TriggerSystem* system = TriggerSystem::create(dir.file("triggers.flx"), true);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->archive(), nullptr);
    EXPECT_FALSE(win::fileExists(dir.file("triggers.flx").c_str()));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("missing"), std::string::npos);
    delete system;

    testsupport::writeWholeFile(dir.file("triggers.flx"), "not an archive");
    EXPECT_EQ(TriggerSystem::create(dir.file("triggers.flx"), false), nullptr);
    EXPECT_EQ(triggerSystem, nullptr);
    setLogSink(nullptr);
}

} // namespace
