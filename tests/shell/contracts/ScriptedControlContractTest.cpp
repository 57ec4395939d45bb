// The two scripted controls of the camera and what their callers rely on: an aimed spell's camera
// (the flame thrower's binding) and a usecode process's item pick, each run against the tests'
// stand-in and the game's own over a started game object.

#include <memory>

#include <gtest/gtest.h>

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "magic/spells/SpellFlameThrower.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/SpellAimCamera.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/SpellAimStandIn.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "usecode/UsecodeWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"

namespace scriptedcontrolcontract {

// A spell's process that waits while it aims.
class AimingSpell : public Process {
public:
    // Does nothing when run: the cases only read whether the process is suspended.
    void run() override {}
};

struct AimSubject {
    virtual ~AimSubject() = default;
    // Asks for the binding at every call, so a case reaches whichever camera its side has bound
    // and needs no branch of its own.
    const SpellFlameThrower::Camera& camera() const { return SpellFlameThrower::boundCamera(); }
    // The player's pick of an item, or a cancel, as the view delivers them.
    virtual void pick(Item* item) = 0;
    virtual void cancel() = 0;
    // The item a case chooses during the aim; the other one serves as a stale choice made before
    // it.
    Item* item = nullptr;
    Item* other = nullptr;
    // Made once the world is up; owned by the process table.
    AimingSpell* spell = nullptr;
};

struct StandInAim : AimSubject {
    StandInAim()
    {
        item = world.add(900, {100, 100, 0}, Item::flagShown);
        other = world.add(900, {200, 100, 0}, Item::flagShown);
        // The table is set up before the spell is made, since the spell then belongs to it.
        initProcessTable();
        spell = new AimingSpell;
    }
    ~StandInAim() override
    {
        killAllProcesses();
        initProcessTable();
    }
    void pick(Item* chosen) override { stand.pick(chosen); }
    void cancel() override { stand.cancel(); }
    FakeUsecodeWorld world;
    testsupport::SpellAimStandIn stand;
};

struct GameAim : AimSubject {
    GameAim()
    {
        // Leaves item null, which makeAim reads as a game that did not start.
        if (!started.started())
            return;
        bindSpellAimCamera();
        item = started.place(1, 8300, 8250);
        other = started.place(1, 8350, 8250);
        spell = new AimingSpell;
    }
    // The binding is global, so it is emptied here, before the started game is torn down as a
    // member.
    ~GameAim() override { SpellFlameThrower::setCamera({}); }
    // Goes in through the view's world, so the choice takes the game's own path to the aim instead
    // of being set directly.
    void pick(Item* chosen) override { gameViewGump()->world().targetChosen(chosen); }
    void cancel() override { gameViewGump()->world().cancelTargetChoice(); }
    contract::StartedGame started;
};

std::unique_ptr<AimSubject> makeAim(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInAim>();
    auto game = std::make_unique<GameAim>();
    return game->item ? std::move(game) : nullptr;
}

// The spell waits for the player's choice; a choice made before the aim is not it.
void theSpellWaitsForAChoiceOfItsOwn(AimSubject& s)
{
    // Picked before the aim begins, so a choice carried over would show below as a selection that
    // is not null.
    s.pick(s.other);
    s.camera().begin(s.spell, 0x4, 2);
    EXPECT_TRUE(s.camera().isScripted());
    EXPECT_TRUE(s.spell->hasFlag(Process::FlagSuspended));
    EXPECT_EQ(s.camera().selection(), nullptr);
    s.camera().end();
}

void aChoiceIsTheSelectionAndWakesTheSpell(AimSubject& s)
{
    s.camera().begin(s.spell, 0x4, 2);
    s.pick(s.item);
    // Read before end(), the order a spell should keep: what the selection answers after the end
    // is not promised here.
    EXPECT_EQ(s.camera().selection(), s.item);
    EXPECT_FALSE(s.spell->hasFlag(Process::FlagSuspended));
    s.camera().end();
    EXPECT_FALSE(s.camera().isScripted());
}

void aCancelWakesTheSpellWithNothingChosen(AimSubject& s)
{
    s.camera().begin(s.spell, 0x4, 2);
    s.cancel();
    EXPECT_EQ(s.camera().selection(), nullptr);
    // A null selection also means that no choice has been made yet; only the lifted suspension
    // tells a cancel from waiting.
    EXPECT_FALSE(s.spell->hasFlag(Process::FlagSuspended));
    s.camera().end();
    EXPECT_FALSE(s.camera().isScripted());
}

const contract::Promise<AimSubject> aimPromises[] = {
    {"TheSpellWaitsForAChoiceOfItsOwn", theSpellWaitsForAChoiceOfItsOwn},
    {"AChoiceIsTheSelectionAndWakesTheSpell", aChoiceIsTheSelectionAndWakesTheSpell},
    {"ACancelWakesTheSpellWithNothingChosen", aCancelWakesTheSpellWithNothingChosen},
};

CONTRACT_CASES(SpellAimCameraContract, AimSubject, aimPromises, makeAim);

struct PickSubject {
    virtual ~PickSubject() = default;
    UsecodeWorld* world = nullptr;
    // The player's pick of an item.
    virtual void pick(Item* item) = 0;
    Item* full = nullptr;
    // Filled on the game's side only, and null there too if the item could not be made.
    Item* compact = nullptr;
    // The running game; null for the stand-in.
    contract::StartedGame* game = nullptr;
};

struct StandInPick : PickSubject {
    StandInPick()
    {
        world = &fake;
        full = fake.add(900, {100, 100, 0}, Item::flagShown);
    }
    // Writes the answer straight into the fake with no test of the item, which is why the compact
    // case skips this side.
    void pick(Item* item) override { fake.pickedItem = item; }
    FakeUsecodeWorld fake;
};

struct GamePick : PickSubject {
    GamePick()
    {
        if (!started.started())
            return;
        game = &started;
        world = usecodeWorld();
        full = started.place(1, 8300, 8250);
        MapItemStore* store = started.app->currentMap->itemStore();
        // A failure here does not stop makePick, which looks at the full item only; the compact
        // case asserts it for itself.
        if (store->createItem(1, 0, 8350, 8250, 0, Item::flagCompact))
            compact = store->placeItem(8350, 8250, 0, nullptr);
    }
    void pick(Item* item) override { gameViewGump()->world().targetChosen(item); }
    contract::StartedGame started;
};

std::unique_ptr<PickSubject> makePick(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInPick>();
    auto game = std::make_unique<GamePick>();
    return game->full ? std::move(game) : nullptr;
}

void aPickedItemIsTakenOnce(PickSubject& s)
{
    ASSERT_TRUE(s.world->beginItemPick());
    EXPECT_EQ(s.world->takePickedItem(), nullptr) << "nothing picked yet";
    s.pick(s.full);
    // Taking the item also clears it, so the next call answers null. A caller that polls must keep
    // the item from the call that returned it.
    EXPECT_EQ(s.world->takePickedItem(), s.full);
    EXPECT_EQ(s.world->takePickedItem(), nullptr);
}

void aCompactItemIsNeverTaken(PickSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in answers whatever the test names as picked";
    ASSERT_NE(s.compact, nullptr);
    ASSERT_TRUE(s.world->beginItemPick());
    s.pick(s.compact);
    // A refused item gives the same null as no pick at all, so the caller cannot tell the two
    // apart.
    EXPECT_EQ(s.world->takePickedItem(), nullptr);
}

void noPickBeginsWhileAnotherControlHoldsTheCamera(PickSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no camera: every pick begins";
    CameraController& camera = *s.game->app->camera;
    camera.beginScriptedControl(nullptr, 1, 2);
    // A refusal is reported by the return value, so a caller has to check it before it waits for
    // an item.
    EXPECT_FALSE(s.world->beginItemPick());
    camera.endScriptedControl();
    // The same call succeeds once the control is given up, which shows that the held camera alone
    // caused the refusal.
    EXPECT_TRUE(s.world->beginItemPick());
}

const contract::Promise<PickSubject> pickPromises[] = {
    {"APickedItemIsTakenOnce", aPickedItemIsTakenOnce},
    {"ACompactItemIsNeverTaken", aCompactItemIsNeverTaken},
    {"NoPickBeginsWhileAnotherControlHoldsTheCamera", noPickBeginsWhileAnotherControlHoldsTheCamera},
};

CONTRACT_CASES(ItemPickContract, PickSubject, pickPromises, makePick);

} // namespace scriptedcontrolcontract
