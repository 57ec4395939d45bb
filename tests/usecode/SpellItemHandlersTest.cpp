// The crystal ball's vision, spell scrolls and spell items read into a readied spell, the item that
// breaks into three falling pieces, and the empty rows that keep events from the default handlers.
#include "TriggerFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "talk/GlobalFlags.h"
#include "tests/support/NullPoofWorld.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/ItemUsecodeHandlers.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "usecode/crystalBallEffect.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

namespace {

// Scroll types 5330 to 5371 are given this type as their base in bases(), so a scroll such as 5342
// can find the row made for 5522.
constexpr int scrollBase = 5522;
constexpr int lightScroll = 5342;
constexpr int spellItemType = 5523;

// Records the spells readied and the cast source; scroll 5342 stands for spell 7.
class SpellWorld : public FakeUsecodeWorld {
public:
    using FakeUsecodeWorld::FakeUsecodeWorld;
    // Any type but 5342 answers 48, the value for which the scroll case below expects nothing to
    // be readied and no cast source to be set.
    int spellForScrollType(int type) const override { return type == lightScroll ? 7 : 48; }
    bool readyAvatarSpell(int spell, int flags) override
    {
        // Spell and flags are joined into one string, so a case compares both at once: spell 7
        // with flags 3 becomes "7 flags 3".
        readied.push_back(std::to_string(spell) + " flags " + std::to_string(flags));
        return true;
    }
    void setCastSource(Item* item) override { source = item; }
    std::vector<std::string> readied;
    Item* source = nullptr;
};

// Base type of each type below 6000. A type is its own base except in the scroll range:
// bases()[5342] is 5522, while bases()[5523] stays 5523.
std::vector<int> bases()
{
    std::vector<int> b(6000);
    for (int n = 0; n < 6000; ++n)
        b[std::size_t(n)] = n;
    for (int n = 5330; n <= 5371; ++n)
        b[std::size_t(n)] = scrollBase;
    return b;
}

class SpellItemHandlersTest : public TriggerFixture {
protected:
    // The base class sets up the world with these type bases first; the handler tables are built
    // after it and held for the whole test.
    SpellItemHandlersTest() : TriggerFixture(bases()) { tables = buildUsecodeTables(); }
    std::vector<UsecodeHandler> tables;
};

} // namespace

TEST(SpellItemHandlers, ScrollsAndSpellItemsReadyTheirSpellWithTheFlagsOfTheirUse)
{
    SpellWorld world(bases());
    const std::vector<UsecodeHandler> tables = buildUsecodeTables();
    // A scroll sets bit 1 of the flags and names itself as the cast source; a spell item does
    // neither. keyUse adds 2 for both, hence 1 or 3 for a scroll and 0 or 2 for a spell item. A
    // spell item keeps its spell in the upper 16 bits: 18 << 16 | 0xFFFF gives 18 whatever the
    // lower half holds. The upper halves 46 and 0 ready nothing.
    const struct {
        int type;
        std::int32_t spellProperty, keyUse;
        const char* readied; // null: nothing
        bool source;
    } cases[] = {
        {lightScroll, 0, 0, "7 flags 1", true},
        {lightScroll, 0, 1, "7 flags 3", true},
        {scrollBase, 0, 1, nullptr, false}, // a scroll type outside the table names no spell
        {spellItemType, 18 << 16 | 0xFFFF, 1, "18 flags 2", false},
        {spellItemType, 18 << 16 | 0xFFFF, 0, "18 flags 0", false},
        {spellItemType, 46 << 16, 0, nullptr, false},
        {spellItemType, 0, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.spellProperty >> 16) + " " + std::to_string(c.keyUse));
        // One world serves all the cases, so the record of the case before must go, or a case that
        // readies nothing would still see the earlier spell.
        world.readied.clear();
        world.source = nullptr;
        Item* item = world.add(c.type, {100, 100, 0});
        world.setProperty(item, 20, c.spellProperty);
        world.setProperty(item, 113, c.keyUse);
        sendUsecodeEvent(item, usecodeEvent::Use, nullptr, 0, 0);
        // A null expectation becomes an empty list. Comparing whole lists also catches a spell
        // readied twice.
        EXPECT_EQ(world.readied, c.readied ? std::vector<std::string>{c.readied} : std::vector<std::string>{});
        EXPECT_EQ(world.source, c.source ? item : nullptr);
    }
}

TEST_F(SpellItemHandlersTest, AnItemBreaksIntoThreeFallingPiecesAfterItsTriggerRan)
{
    // The command's operand is 77 + 512 = 589. Running it turns flag 77 from 0 to 1, which is how
    // the test sees whether the item's trigger ran.
    startSystem({{1, {cmd(13, 0, 0, 77 | 1 << 9)}}});
    GlobalFlags::set(77, 0);
    Item* compact = itemWithScript(858, 1, 0, 1, {500, 500, 0});
    // The flag is added before the use. With it the handler must neither drop pieces nor run the
    // trigger, though the item carries the same script as the whole one below.
    compact->setFlags(compact->flags() | Item::flagCompact);
    sendUsecodeEvent(compact, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_TRUE(world.ofType(643).empty()) << "a compact item is left alone";
    EXPECT_EQ(GlobalFlags::get(77), 0);

    Item* whole = itemWithScript(858, 1, 0, 1, {1000, 1000, 200});
    // The turn shows that the pieces' offsets follow the item's orientation instead of the world's
    // axes.
    world.state(whole).orientation = Quaternion::fromAxisLetter('Z', 3.14159265f / 2.0f);
    sendUsecodeEvent(whole, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(GlobalFlags::get(77), 1) << "the trigger ran from the item";
    EXPECT_TRUE(world.state(whole).destroyed);
    const std::vector<Item*> pieces = world.ofType(643);
    ASSERT_EQ(pieces.size(), 3u);
    // Turned a quarter about z, offset (-26, -8, -6) lies at (8, -26, -6).
    EXPECT_EQ(world.position(pieces[0]), WorldPoint(1008, 974, 194));
    for (Item* piece : pieces) {
        EXPECT_EQ(world.state(piece).launches, 1);
        EXPECT_EQ(piece->flags() & Item::flagSolid, 0u);
    }
    // The flags are global and outlive the fixture's world, so they are cleared for the tests that
    // follow.
    GlobalFlags::clear();
}

TEST_F(SpellItemHandlersTest, EmptyRowsTakeTheirEvents)
{
    // None of these types lies in the scroll range of bases(), so each is its own base and the row
    // found is its own, not one inherited from another type.
    for (const auto& [type, event] : std::vector<std::pair<int, int>>{{4176, usecodeEvent::FastArea},
                                                                      {4176, usecodeEvent::Contact},
                                                                      {3996, usecodeEvent::FastArea},
                                                                      {3996, usecodeEvent::Contact},
                                                                      {3659, usecodeEvent::Drop},
                                                                      {3660, usecodeEvent::Use},
                                                                      {3660, usecodeEvent::Trigger},
                                                                      {3239, usecodeEvent::Use}}) {
        SCOPED_TRACE(std::to_string(type) + " event " + std::to_string(event));
        EXPECT_EQ(findUsecodeHandler(Type::get(type), event), usecodeNoop);
    }
}

// The vision: effect 1010 variant 2 at the ball; once it has gone the ball's trigger 0 runs; a
// running scripted camera then takes the eye effect and the process ends, else variant 5 plays at
// the ball for three seconds and goes with the process. Saving stays locked from the use to the
// process's end, since the process is never saved.
TEST_F(SpellItemHandlersTest, TheCrystalBallShowsItsVisionInStages)
{
    // Particles whose items are made in the usecode world.
    struct Particles : NullPoofWorld {
        explicit Particles(FakeUsecodeWorld& items) : items(items)
        {
            previous = PoofWorld::install(this);
            Poof::initStatics();
        }
        ~Particles() override
        {
            // Effects are freed while this world is still installed, so whatever freeing them asks
            // of a PoofWorld goes to the one that made their items.
            Poof::freeAll();
            PoofWorld::install(previous);
        }
        ItemHandle createItem(int type, const WorldPoint& at, const Quaternion&, std::uint32_t) override
        {
            // Orientation and flags are dropped, since the test needs just an item that it can
            // look up and destroy through the usecode world.
            return ItemHandle(items.add(type, at));
        }
        FakeUsecodeWorld& items;
        PoofWorld* previous = nullptr;
    } particles(world);
    startSystem({{1, {cmd(13, 0, 0, 78 | 1 << 9)}}});
    GlobalFlags::set(78, 0);
    // A pass of runProcesses now counts as one second, so the three-second stage can be followed
    // pass by pass.
    world.step = 1000;

    // Both ways run in one world with a fresh ball each. The second start expects savingHeld to be
    // 1 again, which also needs the first run to have released its hold.
    for (const bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "a camera" : "no camera");
        Item* ball = itemWithScript(1408, 1, 0, 1, {300, 300, 50});
        // The request counter runs on across rounds and tests, so the checks compare it with its
        // value here.
        const int requests = worldEffectRequests();
        sendUsecodeEvent(ball, usecodeEvent::Use, nullptr, 0, 0);
        runProcesses();
        ASSERT_EQ(worldEffectRequests(), requests + 1);
        EXPECT_EQ(lastWorldEffectRequest().effect, 1010);
        EXPECT_EQ(lastWorldEffectRequest().variant, 2);
        auto* vision = dynamic_cast<crystalBallEffect*>(findItemProcess(ball, -1));
        ASSERT_NE(vision, nullptr);
        ASSERT_EQ(vision->stage(), 1);
        EXPECT_EQ(world.savingHeld, 1);
        runProcesses();
        EXPECT_EQ(GlobalFlags::get(78), 0) << "the opening effect still plays";
        // Destroying the effect's item stands for the effect playing out. The pass after it runs
        // the trigger and moves the vision from stage 1 to 2.
        world.destroy(vision->effectItem().get());
        runProcesses();
        EXPECT_EQ(GlobalFlags::get(78), 1);
        ASSERT_EQ(vision->stage(), 2);
        GlobalFlags::set(78, 0);

        if (camera) {
            WorldView view;
            CameraController controller(&view);
            // The hook lambdas capture nothing, so what they use must be static. Both values are
            // set anew below because statics keep their content between runs.
            static CameraController* current = nullptr;
            static int eyes = 0;
            current = &controller;
            eyes = 0;
            ScriptedCameraHooks& hooks = ScriptedCameraHooks::get();
            const ScriptedCameraHooks saved = hooks;
            hooks = ScriptedCameraHooks();
            hooks.camera = [] { return current; };
            hooks.createEyeEffect = [](const Vector3&) -> Item* {
                ++eyes;
                return nullptr;
            };
            new ScriptedCamera(&view, 0, 0, 0, 0.0f, 0.0f, 300.0f, 5000, 0, nullptr);
            runProcesses();
            EXPECT_EQ(eyes, 1);
            EXPECT_EQ(worldEffectRequests(), requests + 1) << "no second effect at the ball";
            EXPECT_EQ(findItemProcess(ball, -1), nullptr);
            // The ball has no process any more after the pass before; the release of saving is
            // checked after one further pass.
            runProcesses();
            EXPECT_EQ(world.savingHeld, 0);
            // The scripted camera goes while its view, the controller and the hooks that reach
            // them still exist; all of these end or change with this block.
            controller.deleteScriptedCamera();
            hooks = saved;
            continue;
        }
        runProcesses();
        ASSERT_EQ(worldEffectRequests(), requests + 2);
        EXPECT_EQ(lastWorldEffectRequest().variant, 5);
        // Taken now, because the vision may no longer exist by the time its item is checked.
        Item* shown = vision->effectItem().get();
        ASSERT_NE(shown, nullptr);
        runProcesses();
        runProcesses();
        EXPECT_NE(findItemProcess(ball, -1), nullptr) << "two of three seconds";
        EXPECT_EQ(world.savingHeld, 1);
        // The third pass completes the three seconds, and the fourth leaves room for the ended
        // process to be cleared away.
        runProcesses();
        runProcesses();
        EXPECT_EQ(findItemProcess(ball, -1), nullptr);
        // isLive comes first: the item may already be gone from the world, and its state is read
        // only when it is still there.
        EXPECT_TRUE(!Item::isLive(shown) || world.state(shown).destroyed);
        EXPECT_EQ(world.savingHeld, 0);
    }
    GlobalFlags::clear();
}
