/*
 * Checks how an event sent to an item ends up in a handler function. Tables of type, event and
 * handler rows are built into handler arrays for the types, a lookup picks a handler from them,
 * and dispatch calls it with the item, the other item and two numbers. Stub handlers append what
 * they receive to one global list, which the tests then read back. The fake world has to exist
 * before the tables are built, because the build works on its types. Later tests drive the same
 * path from fast area events and ended collision contacts, check the default damage handler, and
 * finish with the shipped tables.
 */
#include "FakeUsecodeWorld.h"

#include "core/CrashBox.h"

#include "effects/WorldEffects.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/AidonConversationProcess.h"
#include "usecode/ItemUsecodeHandlers.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One handler call as the stubs saw it. It keeps type numbers, not item pointers, so a test can
// compare entries long after the handler has returned.
struct Call {
    std::string handler;
    int type;
    int otherType;
    int arg;
    int value;
};
// Shared by all stubs because handlers are plain functions and cannot carry test state; the
// fixture empties it before each test.
std::vector<Call> calls;

// The item must be set, since its type is read unconditionally. The other item may be null and is
// then recorded as -1, which no real type number matches.
void record(const char* name, UsecodeArgs* args)
{
    const Item* other = args->other.get();
    calls.push_back({name, args->item.get()->type(), other ? other->type() : -1, args->arg, args->value});
}
void baseUse(UsecodeArgs* a) { record("baseUse", a); }
void midFastArea(UsecodeArgs* a) { record("midFastArea", a); }
void ownDamage(UsecodeArgs* a) { record("ownDamage", a); }
void otherUse(UsecodeArgs* a) { record("otherUse", a); }
void laterUse(UsecodeArgs* a) { record("laterUse", a); }
void ownContact(UsecodeArgs* a) { record("ownContact", a); }

// 600 types: 520 -> 521 -> 522 (ends); 523 ends; 524 <-> 525 loop; 526 -> 523; 527 -> 522.
std::vector<int> chainTypes()
{
    // A type that is its own base ends its chain, so filling the table with each index leaves
    // every type alone until the lines below link a few.
    std::vector<int> bases(600);
    for (int n = 0; n < 600; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    bases[520] = 521;
    bases[521] = 522;
    bases[524] = 525;
    bases[525] = 524;
    bases[526] = 523;
    bases[527] = 522;
    return bases;
}

// A row with a null handler ends each table. Valid types here are 0 to 599, so the row for 600
// lies just past the end and must be passed over without disturbing its neighbours.
const UsecodeHandlerRow firstTable[] = {
    {522, usecodeEvent::Use, 0, otherUse},
    {600, usecodeEvent::Use, 0, otherUse}, // type count: skipped
    {0, 0, 0, nullptr},
};
// The rows for 522, 526 and 527 are chosen for array sharing. 526 fills just the fast area slot,
// which 522 leaves free, so both fit in one array. 527 wants a different function in the Use slot
// that 522 already fills, so it cannot join them.
const UsecodeHandlerRow secondTable[] = {
    {522, usecodeEvent::Use, 0, baseUse}, // replaces the first table's row
    {521, usecodeEvent::FastArea, 0, midFastArea},
    {520, usecodeEvent::Damage, 0, ownDamage},
    {526, usecodeEvent::FastArea, 0, midFastArea},
    {527, usecodeEvent::Use, 0, laterUse},
    {527, usecodeEvent::FastArea, 0, midFastArea},
    {523, usecodeEvent::Contact, 0, ownContact},
    {0, 0, 0, nullptr},
};

class UsecodeDispatchTest : public ::testing::Test {
protected:
    // The world is initialised before the body runs, so the chained types are in place when the
    // rows are applied.
    UsecodeDispatchTest() : world(chainTypes())
    {
        // Order matters: a later table replaces an earlier one's row for the same type and event.
        // Swapping these two would make otherUse, not baseUse, the Use handler of 522 and of the
        // types that inherit it.
        const std::span<const UsecodeHandlerRow> tables[] = {firstTable, secondTable};
        shared = buildUsecodeTablesFrom(tables);
        calls.clear();
    }

    FakeUsecodeWorld world;
    // Holds the built handler arrays for as long as the test looks handlers up.
    std::vector<UsecodeHandler> shared;
};

TEST_F(UsecodeDispatchTest, HandlerOfTypeElseNearestBaseElseDefault)
{
    // For example, Use on 520 finds no row on 520 or 521 and takes baseUse from 522. Damage on 521
    // finds none on 521 or 522 and falls to the default; the row on 520 does not count, since
    // lookup goes towards the base. Contact has no default, so a chain without a row gives null,
    // as do events 15 and -1.
    const struct {
        int type;
        int event;
        UsecodeHandler expected;
    } cases[] = {
        {520, usecodeEvent::Use, baseUse},          // two levels up
        {520, usecodeEvent::FastArea, midFastArea}, // one level up
        {520, usecodeEvent::Damage, ownDamage},     // its own
        {521, usecodeEvent::Damage, defaultDamageHandler},
        {520, usecodeEvent::None, usecodeNoop},
        {520, usecodeEvent::Contact, nullptr},
        {523, usecodeEvent::Use, defaultUseHandler},
        {523, usecodeEvent::FastArea, nullptr},
        {524, usecodeEvent::Use, defaultUseHandler}, // the loop was cut at load
        {525, usecodeEvent::Use, defaultUseHandler},
        {526, usecodeEvent::Use, defaultUseHandler}, // its mask lacks Use: its group's 'baseUse' is not its own
        {527, usecodeEvent::Use, laterUse},
        {522, 15, nullptr},
        {522, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " event " << c.event);
        EXPECT_EQ(findUsecodeHandler(Type::get(c.type), c.event), c.expected);
    }
    // 526 (fast area only) shares 522's array; 527's other use handler needs an array of its own.
    EXPECT_EQ(Type::get(526)->usecodeHandlers, Type::get(522)->usecodeHandlers);
    EXPECT_NE(Type::get(522)->usecodeHandlers, Type::get(527)->usecodeHandlers);
}

// A talk row on an item type, or a second talk row of one NPC, would give an item a talk or take
// another NPC's: the talk tables' rows are refused (each logged), item tables still replace.
TEST_F(UsecodeDispatchTest, TalkTablesRefuseItemTypesAndSecondRowsOfOneNpc)
{
    const UsecodeHandlerRow talkA[] = {
        {5, usecodeEvent::None, 0, usecodeNoop},
        {5, usecodeEvent::Use, 0, baseUse},
        {522, usecodeEvent::Use, 0, otherUse},
        {0, 0, 0, nullptr},
    };
    const UsecodeHandlerRow talkB[] = {
        {6, usecodeEvent::Use, 0, ownContact},
        {5, usecodeEvent::Use, 0, laterUse},
        {0, 0, 0, nullptr},
    };
    const UsecodeHandlerRow items[] = {
        {6, usecodeEvent::Use, 0, midFastArea},
        {0, 0, 0, nullptr},
    };
    std::vector<std::string> log;
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    const std::span<const UsecodeHandlerRow> tables[] = {talkA, talkB, items};
    // The 2 marks the first two tables as talk tables, so the stricter rules apply to talkA and
    // talkB but not to items. This build replaces the fixture's, which is why 522 falls back to
    // the default Use handler below.
    shared = buildUsecodeTablesFrom(tables, 2);
    // Restored before the checks, because the sink writes into a local vector.
    setLogSink(previous);

    EXPECT_EQ(findUsecodeHandler(Type::get(5), usecodeEvent::Use), baseUse) << "the first row pair holds";
    EXPECT_EQ(findUsecodeHandler(Type::get(5), usecodeEvent::None), usecodeNoop);
    EXPECT_EQ(findUsecodeHandler(Type::get(522), usecodeEvent::Use), defaultUseHandler);
    EXPECT_EQ(findUsecodeHandler(Type::get(6), usecodeEvent::Use), midFastArea) << "item tables still replace";
    EXPECT_EQ(log, (std::vector<std::string>{"buildUsecodeTables - talk row for type 522 refused: not an NPC",
                                             "buildUsecodeTables - second talk row for NPC 5 event 3 refused"}));
}

TEST_F(UsecodeDispatchTest, DispatchPassesItemsAndValuesOnlyInAGameMode)
{
    Item* lamp = world.add(520, {100, 200, 0});
    Item* hand = world.add(523, {0, 0, 0});
    dispatchUsecodeEvent(Type::get(520), usecodeEvent::Damage, lamp, hand, 7, 2);
    dispatchUsecodeEvent(Type::get(520), usecodeEvent::Use, lamp, nullptr, 0, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "ownDamage");
    EXPECT_EQ(calls[0].otherType, 523);
    EXPECT_EQ(calls[0].arg, 7);
    EXPECT_EQ(calls[0].value, 2);
    EXPECT_EQ(calls[1].handler, "baseUse");
    EXPECT_EQ(calls[1].otherType, -1);

    // In mode 0 the Use event that reached baseUse a moment ago adds no call.
    world.mode = 0;
    sendUsecodeEvent(lamp, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(UsecodeDispatchTest, FastAreaEventsFromTheWorldReachTheDispatcher)
{
    installUsecode();
    Item* lamp = world.add(520, {0, 0, 0});
    UsecodeEventSink::send(lamp, UsecodeEventSink::eventFastArea, 1);
    UsecodeEventSink::send(lamp, UsecodeEventSink::eventFastArea, 0);
    uninstallUsecode();
    // Sent after uninstalling, so it must not be recorded: the count below stays at two.
    UsecodeEventSink::send(lamp, UsecodeEventSink::eventFastArea, 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "midFastArea");
    EXPECT_EQ(calls[0].arg, 1);
    EXPECT_EQ(calls[1].arg, 0);
}

TEST_F(UsecodeDispatchTest, EndedCollisionContactsSendTheContactEventToEachItem)
{
    installUsecode();
    Item* plate = world.add(523, {0, 0, 0});
    Item* barrel = world.add(520, {0, 0, 0});
    const bool wasRunning = CollisionWorld::gameRunning;
    // A static switch shared by all collision worlds, so the old value is saved and put back for
    // later tests.
    CollisionWorld::gameRunning = true;
    {
        CollisionWorld collision;
        CollisionObject* box = collision.addBox(plate, Vector3(0, 0, 0), Vector3(64, 64, 64));
        ASSERT_NE(box, nullptr);
        // The 3 given here comes back as the argument of the contact event.
        box->addContact(barrel, ContactRecord::FlagAnnounced, 3);
        collision.removeObject(box, true); // 523 hears of the barrel; 520 has no contact handler
    }
    CollisionWorld::gameRunning = wasRunning;
    uninstallUsecode();
    EXPECT_EQ(CollisionWorld::contactEventHandler(), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, "ownContact");
    EXPECT_EQ(calls[0].type, 523);
    EXPECT_EQ(calls[0].otherType, 520);
    EXPECT_EQ(calls[0].arg, 3);
    EXPECT_EQ(calls[0].value, 0);
}

TEST_F(UsecodeDispatchTest, DefaultDamageLowersHitPointsWhileTheyExceedTheAmount)
{
    // Hit points start from the type and what remains is kept in property 16: 10 less 4 leaves 6.
    // The next blow of 7 is more than 6, so the property stays as it is.
    Type::get(523)->hitPoints = 10;
    Type::get(522)->hitPoints = 255;
    Item* crate = world.add(523, {0, 0, 0});
    Item* statue = world.add(522, {0, 0, 0});
    sendUsecodeEvent(crate, usecodeEvent::Damage, nullptr, 4, 0);
    EXPECT_EQ(world.getProperty(crate, 16), 6);
    sendUsecodeEvent(crate, usecodeEvent::Damage, nullptr, 7, 0);
    EXPECT_EQ(world.getProperty(crate, 16), 6);
    UsecodeArgs args;
    args.item = statue;
    args.arg = 50;
    // Called directly, without dispatch. Although 255 exceeds 50, nothing is written and property
    // 16 stays 0: a type with 255 hit points is not worn down.
    defaultDamageHandler(&args);
    EXPECT_EQ(world.getProperty(statue, 16), 0);
}

TEST_F(UsecodeDispatchTest, DefaultDamageOnAnNpcNamesKindAndSource)
{
    // The NPC table is global, so it is reset here and again at the end to keep tests independent.
    resetNpcTable();
    getNpcRecord(7)->hitPoints = getNpcRecord(7)->maxHitPoints = 30;
    // Damage reaches an NPC through its combatant.
    CombatSystem combat;
    combat.addCombatant(7);
    Item* npc = world.add(7, {0, 0, 0});
    Item* rock = world.add(523, {40, 50, 6});
    sendUsecodeEvent(npc, usecodeEvent::Damage, rock, 5, 8);
    const NPCRecord::Blow& blow = getNpcRecord(7)->lastBlow();
    // A blow with a source item is recorded as kind 4 at that item's position; the one without,
    // further down, as kind 5 at the origin.
    EXPECT_EQ(blow.kind, 4);
    EXPECT_EQ(blow.source, Vector3(40, 50, 6));
    EXPECT_EQ(blow.damageBits, 8u);
    EXPECT_EQ(blow.attacker, -1);
    sendUsecodeEvent(npc, usecodeEvent::Damage, nullptr, 5, 0);
    EXPECT_EQ(getNpcRecord(7)->lastBlow().kind, 5);
    EXPECT_EQ(getNpcRecord(7)->lastBlow().source, Vector3(0, 0, 0));
    // The first blow (damage type 3, resisted at 1.0, no armour) took 5; the second carries no
    // damage type, which resistances stop.
    EXPECT_EQ(getNpcRecord(7)->hitPoints, 25);
    resetNpcTable();
}

TEST(UsecodeTablesTest, ShippedTablesOverALargeTypeTable)
{
    // The table must reach past 5682, the highest type looked up below.
    FakeUsecodeWorld world(std::vector<int>(8000, 0));
    const std::vector<UsecodeHandler> shared = buildUsecodeTables();
    EXPECT_EQ(findUsecodeHandler(Type::get(27), usecodeEvent::Use), makeConversation<AidonConversationProcess>);
    // Bit n of the mask stands for event n. Use is event 3, so 0x9 is Use plus event 0.
    EXPECT_EQ(Type::get(27)->usecodeEvents, 0x9);
    EXPECT_EQ(Type::get(968)->usecodeEvents, 1u << usecodeEvent::Use);
    EXPECT_EQ(findUsecodeHandler(Type::get(5682), usecodeEvent::FastArea), glowMarkerFastArea);
    EXPECT_EQ(findUsecodeHandler(Type::get(1828), usecodeEvent::FastArea), skeletonWaistFastArea);
    // Most types register nothing and share one group; the array stays a few slots per handler
    // row, far below one group of 16 per type.
    std::size_t rows = 0;
    // Tables are numbered from 1. Closing rows have no handler and are not counted. One group of
    // 16 per type would take 8000 x 16 = 128000 slots.
    for (int n = 1; n <= usecodeTableCount; ++n)
        for (const UsecodeHandlerRow& row : usecodeTable(n))
            rows += row.handler ? 1 : 0;
    EXPECT_LT(shared.size(), 2 * rows);

    // The request counter is global and keeps running, so the test compares against its value
    // beforehand. Of the two events sent, the one after the flags are cleared must request
    // nothing.
    const int before = worldEffectRequests();
    Item* marker = world.add(5682, {0, 0, 0});
    sendUsecodeEvent(marker, usecodeEvent::FastArea, nullptr, 1, 0);
    marker->setFlags(0);
    sendUsecodeEvent(marker, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(worldEffectRequests(), before + 1);
    EXPECT_EQ(lastWorldEffectRequest().effect, 43);
    EXPECT_EQ(lastWorldEffectRequest().parameters[1], 15.0f);
    EXPECT_EQ(lastWorldEffectRequest().parameters[3], -1.0f);

    // Starting at -1 shows that the first query really writes its answer. The second returns false
    // yet still overwrites the 1 with 0.
    int answer = -1;
    EXPECT_TRUE(answerQuery752(1, &answer));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(answerQuery1408(1, &answer));
    EXPECT_EQ(answer, 0);
}

} // namespace
