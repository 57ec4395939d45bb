/*
 * Borrows a spirit NPC for a ritual and checks that it is given back as it was: the spirit moves
 * to the altar, an effect plays, it talks, a parting effect plays, and its place, property 32 and
 * flag 0x2 return. The first fixture replaces movement, locks and talk by hooks that record into
 * the globals below; the second runs the real conversations under the talk rig. Both reach their
 * world through current, which has to be set before a process moves an NPC or makes an effect.
 * Tests advance in passes, running the processes and then ending the effects shown, because the
 * ritual waits for each effect to go.
 */
#include "usecode/SpiritReturn.h"

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"
#include "talk/dialogues/SpiritConversations.h"
#include "tests/support/NullPoofWorld.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int HomeMap = 40;
const WorldPoint Home{7000, 7000, 30};

constexpr int DerivedAltar = 600;      // based on the altar type, as the honor shrine is
constexpr int TwiceDerivedAltar = 601; // based on DerivedAltar
constexpr int OtherAltar = 602;        // based on a type next to it

// Every type its own base but the altars derived from the altar type.
std::vector<int> altarBases()
{
    // The offering type is the last index, so the altar types used here have to lie below it.
    std::vector<int> bases(SpiritReturn::OfferingType + 1);
    for (std::size_t n = 0; n < bases.size(); ++n)
        bases[n] = static_cast<int>(n);
    bases[DerivedAltar] = SpiritReturn::AltarType;
    bases[TwiceDerivedAltar] = DerivedAltar;
    // This altar is derived too, but from the neighbouring type, so a check that merely asked
    // whether a type has another base would wrongly accept it.
    bases[OtherAltar] = SpiritReturn::AltarType + 1;
    return bases;
}

// The world of the running test, for hooks and particles that have no fixture at hand. The
// fixtures set it and put it back to null.
FakeUsecodeWorld* current = nullptr;
std::map<int, Item*> bodies;              // the NPC's live item
std::vector<std::string> moves;           // "npc map x y"
std::vector<bool> blocks;
std::vector<bool> locks;                  // saving locked (true) or released
std::vector<int> talks;                   // NPCs whose conversation started
// The talk started last. It runs as a process and is ended with terminate, not deleted through
// this pointer.
Process* talk = nullptr;

// Particles carry items of the usecode world.
class ItemPoofWorld : public NullPoofWorld {
public:
    ItemHandle createItem(int type, const WorldPoint& at, const Quaternion& orientation, std::uint32_t flags) override
    {
        // The item goes into the same world whose created list endEffects walks, so the test can
        // end the effect.
        return ItemHandle(current->createItem(type, at, orientation, flags));
    }
};

class WaitingTalk : public Process {
public:
    // Does nothing and never ends by itself, so the ritual stays in its talking stage until the
    // test terminates it.
    void run() override {}
};

// The NPC's body comes to the point in the usecode world.
Item* moveBody(int npc, int map, const WorldPoint& at)
{
    moves.push_back(std::to_string(npc) + " " + std::to_string(map) + " " + std::to_string(at.x) + " " +
                    std::to_string(at.y));
    Item* body = bodies[npc];
    current->state(body).position = at;
    return body;
}

// Ends every effect shown so far, as a frame that plays them out. Under another item store (the
// talk rig's) its handles are let go there too.
void endEffects()
{
    ItemHandleStore* store = ItemHandleTable::getCurrentStore();
    for (Item* effect : current->created) {
        // Ended effects stay in the list, so they are passed over when this runs again the next
        // frame.
        if (current->state(effect).destroyed)
            continue;
        // A row of 0 means there is no handle to let go, as when the store is null or is the
        // usecode world itself. The row is looked up before destroy, while the item can still be
        // used to find it.
        if (const std::uint32_t row = store && store != current ? store->getHandleRow(effect) : 0)
            ItemHandleTable::relocate(row, nullptr, store);
        current->destroy(effect);
    }
}

class SpiritReturnTest : public ::testing::Test {
protected:
    SpiritReturnTest()
    {
        // Processes, NPC records and flags are global, so anything an earlier test left is cleared
        // before this one fills them.
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        GlobalFlags::clear();
        Poof::initStatics();
        previousPoof = PoofWorld::install(&poofWorld);
        current = &world;
        moves.clear();
        blocks.clear();
        locks.clear();
        talks.clear();
        SpiritReturnHooks& hooks = SpiritReturnHooks::get();
        // A full copy is kept, so a test may change or null any hook and the destructor still puts
        // them all back.
        saved = hooks;
        hooks.moveNpc = moveBody;
        hooks.setUseBlock = [](bool on) { blocks.push_back(on); };
        hooks.lockSaving = [](bool on) { locks.push_back(on); };
        hooks.startConversation = [](int npc, Item*, Item*) -> Process* {
            talks.push_back(npc);
            return talk = new WaitingTalk;
        };
        for (int npc : {126, 244, 50}) {
            NPCRecord& record = *getNpcRecord(npc);
            // The record is what the ritual reads the way home from. moveBody leaves it alone, so
            // a second ritual for the same NPC finds the same home.
            record.mapNumber = HomeMap;
            record.positionX = Home.x;
            record.positionY = Home.y;
            record.positionZ = Home.z;
            // The body starts with flags 0x12 and property 32 at 40. The ritual clears 0x2 and
            // sets the property to 255 for its duration, so both have a known value to return to.
            bodies[npc] = world.add(npc, Home, 0x10 | 0x2);
            world.setProperty(bodies[npc], 32, 40);
        }
        avatar = world.add(0, {1000, 1000, 0});
        altar = world.add(SpiritReturn::AltarType, {2000, 2000, 0});
    }
    ~SpiritReturnTest() override
    {
        // Comes first, since deleting a running ritual still calls the hooks that release clicks
        // and saving. The hooks and current must be in place until then.
        killAllProcesses();
        initProcessTable();
        Poof::freeAll();
        PoofWorld::install(previousPoof);
        SpiritReturnHooks::get() = saved;
        GlobalFlags::clear();
        resetNpcTable();
        bodies.clear();
        current = nullptr;
    }

    // A frame in which every effect shown so far ends.
    void frame()
    {
        runProcesses();
        // Ending the effects after the processes lets a test read the request made in this pass,
        // while the next pass already finds the effect gone.
        endEffects();
    }
    Item* offering(WorldPoint at = {2000, 2000, 40})
    {
        return world.add(SpiritReturn::OfferingType, at);
    }
    void drop(Item* item)
    {
        UsecodeArgs args{ItemHandle(item), ItemHandle(avatar), 0, 0};
        // The handler is called directly with the offering and the avatar, so the test does not
        // depend on event dispatch.
        placeSpiritOffering(&args);
    }

    // Declared first and therefore destroyed last, after the particle world that makes items in
    // it.
    FakeUsecodeWorld world{altarBases()};
    ItemPoofWorld poofWorld;
    PoofWorld* previousPoof = nullptr;
    SpiritReturnHooks saved;
    Item* avatar = nullptr;
    Item* altar = nullptr;
};

TEST_F(SpiritReturnTest, TheSpiritComesSpeaksAndGoesBackAsItWas)
{
    // The called flag is set just for 126. NPC 50 covers a ritual without a talk, which must pass
    // on to the parting without waiting.
    const struct {
        int npc;
        bool talks;
        int calledFlag;
    } cases[] = {{244, true, 0}, {126, true, 1}, {50, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.npc);
        moves.clear();
        talks.clear();
        GlobalFlags::clear();
        locks.clear();
        Item* spirit = bodies[c.npc];
        const int requests = worldEffectRequests();
        // The hook stays null for the rest of the test. That works because the silent case is
        // last; a talking case placed after it would find no hook.
        if (!c.talks)
            SpiritReturnHooks::get().startConversation = nullptr;
        new SpiritReturn(altar, avatar, c.npc);
        // Checked before the first frame: the constructor itself moves the NPC and changes its
        // property and flag.
        EXPECT_EQ(world.getProperty(spirit, 32), 255);
        EXPECT_FALSE(spirit->flags() & 0x2);
        EXPECT_EQ(world.state(spirit).position.x, 2000);
        frame();
        EXPECT_EQ(worldEffectRequests(), requests + 1);
        EXPECT_EQ(lastWorldEffectRequest().effect, 141);
        EXPECT_EQ(lastWorldEffectRequest().variant, 3);
        frame();
        EXPECT_EQ(talks, c.talks ? std::vector<int>{c.npc} : std::vector<int>{});
        if (c.talks) {
            // An additional frame with the talk still running. The request count must stand still
            // here, which shows that the parting is held back by the talk and not by a number of
            // frames.
            frame();
            EXPECT_EQ(worldEffectRequests(), requests + 1) << "the parting waits for the talk";
            talk->terminate();
        }
        frame();
        frame();
        EXPECT_EQ(lastWorldEffectRequest().variant, 7);
        frame();
        EXPECT_EQ(countProcesses(-1), 0);
        EXPECT_EQ(world.getProperty(spirit, 32), 40);
        EXPECT_TRUE(spirit->flags() & 0x2);
        EXPECT_EQ(moves.back(), std::to_string(c.npc) + " 40 7000 7000");
        EXPECT_EQ(GlobalFlags::get(SpiritReturn::CalledFlag), c.calledFlag);
        EXPECT_EQ(blocks.back(), false);
        // The whole list is compared, so a second lock or a second release would fail as well.
        EXPECT_EQ(locks, (std::vector<bool>{true, false})) << "saving is locked while the NPC is borrowed";
    }
}

TEST_F(SpiritReturnTest, ALoadThatClearsTheProcessesKeepsTheLoadedWorld)
{
    new SpiritReturn(altar, avatar, 244);
    frame();
    // Drops the record of the move to the altar, so that whatever is found after the kill was
    // caused by the kill.
    moves.clear();
    killAllProcesses();
    EXPECT_TRUE(moves.empty()) << "the NPC is not moved by deleting the process";
    EXPECT_EQ(blocks, (std::vector<bool>{true, false})) << "clicks on items are taken again";
    EXPECT_EQ(locks, (std::vector<bool>{true, false})) << "saving is allowed again";

    // Killed in play, it is given back.
    auto* call = new SpiritReturn(altar, avatar, 244);
    moves.clear();
    // Unlike killAllProcesses, terminate sends the NPC home, so exactly one move is expected.
    call->terminate();
    EXPECT_EQ(moves, std::vector<std::string>{"244 40 7000 7000"});
}

TEST_F(SpiritReturnTest, AnOfferingOnTheAltarCallsTheGhostOnce)
{
    Item* onAltar = offering();
    Item* onGround = offering({3000, 3000, 40});
    // Names the item the offering comes to rest on. The other offering has no entry, which stands
    // for bare ground.
    world.landings[onAltar] = altar;
    drop(onGround);
    EXPECT_EQ(countProcesses(-1), 0) << "nothing under it but the ground";
    // An offering that missed stays unmarked, so it can still be used later.
    EXPECT_FALSE(onGround->flags() & SpiritReturn::OfferedFlag);
    drop(onAltar);
    EXPECT_EQ(countProcesses(-1), 1);
    EXPECT_TRUE(onAltar->flags() & SpiritReturn::OfferedFlag);
    EXPECT_EQ(moves, std::vector<std::string>{"244 5 2000 2000"});
    drop(onAltar);
    EXPECT_EQ(countProcesses(-1), 1) << "an offering works once";
}

TEST_F(SpiritReturnTest, AnAltarOfATypeBasedOnTheAltarTypeTakesTheOffering)
{
    const struct {
        int type;
        bool calls;
    } cases[] = {{DerivedAltar, true}, {TwiceDerivedAltar, true}, {OtherAltar, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The previous ritual is ended so the count starts from 0. A new offering is needed as
        // well, since one that worked is marked and would be refused.
        killAllProcesses();
        moves.clear();
        Item* onAltar = offering();
        // The fixture's own altar stands at the same point in every case. OtherAltar still calls
        // nobody, so the choice rests on the item landed on, not on what is nearby.
        world.landings[onAltar] = world.add(c.type, {2000, 2000, 0});
        drop(onAltar);
        EXPECT_EQ(countProcesses(-1), c.calls ? 1 : 0);
        EXPECT_EQ(moves, c.calls ? std::vector<std::string>{"244 5 2000 2000"} : std::vector<std::string>{});
    }
}

// The real talks under the talk rig (the rig's store holds the handles, the usecode world the
// positions and properties): the ritual's talk is the spirit's own.
class SpiritTalkTest : public ::testing::Test {
protected:
    SpiritTalkTest()
    {
        current = &world;
        Poof::initStatics();
        previousPoof = PoofWorld::install(&poofWorld);
        moves.clear();
        SpiritReturnHooks& hooks = SpiritReturnHooks::get();
        saved = hooks;
        hooks.moveNpc = moveBody;
        // Without this hook the ritual has to run all the same.
        hooks.setUseBlock = nullptr;
        hooks.startConversation = startSpiritConversation;
    }
    ~SpiritTalkTest() override
    {
        // Members are destroyed after this body, so the processes end while the rig and both
        // worlds still exist.
        killAllProcesses();
        Poof::freeAll();
        PoofWorld::install(previousPoof);
        SpiritReturnHooks::get() = saved;
        conversationEntryState = 0;
        bodies.clear();
        current = nullptr;
    }

    FakeUsecodeWorld world;   // before the rig: the rig's item store stays the current one
    TalkRig rig{{{SpiritReturn::AltarSpirit, "Durir"}, {SpiritReturn::CalledSpirit, "Zirezuv"}}};
    ItemPoofWorld poofWorld;
    PoofWorld* previousPoof = nullptr;
    SpiritReturnHooks saved;
};

TEST_F(SpiritTalkTest, TheGhostSpeaksFromState100AndGoesBackWhenItsTalkEnds)
{
    const int ghost = SpiritReturn::AltarSpirit;
    Item* spirit = rig.body(ghost);
    bodies[ghost] = spirit;
    NPCRecord& record = *getNpcRecord(ghost);
    // The map number is left as the rig set it, which is why the way home below reads map 14 and
    // not HomeMap.
    record.positionX = Home.x;
    record.positionY = Home.y;
    world.setProperty(spirit, 32, 40);
    Item* altar = world.add(SpiritReturn::AltarType, {2000, 2000, 0});
    // The talk must set its own entry state: with this 2 taken over, the log would not show state
    // 100.
    conversationEntryState = 2;   // the approach's value, left over

    new SpiritReturn(altar, rig.body(0), ghost);
    std::size_t linesAtParting = 0;
    // The limit makes a ritual that never ends fail at the count below instead of hanging the run.
    for (int pass = 0; pass < 3000 && countProcesses(-1) > 0; ++pass) {
        const int requests = worldEffectRequests();
        rig.pass();
        // Notes how many lines had been spoken in the pass that asked for the parting effect. If
        // that request never comes, the number stays 0 and the comparison with 12 fails.
        if (worldEffectRequests() > requests && lastWorldEffectRequest().variant == 7)
            linesAtParting = rig.lines.size();
        endEffects();
    }
    ASSERT_EQ(countProcesses(-1), 0);
    EXPECT_EQ(rig.logged("talk: DurirGhostConversationProcess state 100"), 1);
    EXPECT_EQ(rig.lines.size(), 12u);
    EXPECT_EQ(linesAtParting, 12u) << "the parting waits for the whole talk";
    EXPECT_EQ(moves.back(), "244 14 7000 7000");
    EXPECT_EQ(world.getProperty(spirit, 32), 40);
    EXPECT_TRUE(spirit->flags() & 0x2);
}

TEST_F(SpiritTalkTest, EachSpiritHasItsOwnTalk)
{
    const struct {
        int npc;
        const char* name;   // null: none
    } cases[] = {{244, "DurirGhostConversationProcess"}, {126, "ZirezuvConversationProcess"}, {6, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.npc);
        Process* talk = startSpiritConversation(c.npc, rig.body(c.npc), rig.body(0));
        // A null talk and a null name both become the empty string, so NPC 6 passes just when no
        // talk was started.
        EXPECT_EQ(talk ? std::string(talk->getName()) : "", c.name ? c.name : "");
        // Ends the talk just started, so the next spirit's talk begins with no other running.
        killAllProcesses();
    }
}

} // namespace
