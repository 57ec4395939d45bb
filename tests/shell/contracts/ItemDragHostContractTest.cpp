// What dragging and dropping items rely on of their ItemDragHost, run against the tests' stand-in
// and the game view's own over a started game object.

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/NullItemDragHost.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "ui/InterfaceBar.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace itemdraghostcontract {

struct DragSubject {
    virtual ~DragSubject() = default;
    ItemDragHost* host = nullptr;
    // An item lying in the world with no model.
    Item* item = nullptr;
    // The running game; null for the stand-in.
    contract::StartedGame* game = nullptr;
};

struct StandInDrag : DragSubject {
    StandInDrag()
    {
        host = &stand;
        item = world.add(900, {100, 100, 0}, Item::flagShown);
    }
    FakeUsecodeWorld world;
    NullItemDragHost stand;
};

struct GameDrag : DragSubject {
    // The game view is asked for its world only after the start has succeeded. Otherwise host and
    // item stay null.
    GameDrag()
    {
        if (!started.started())
            return;
        game = &started;
        host = &gameViewGump()->world();
        item = started.place(1, 8300, 8250);
    }
    contract::StartedGame started;
};

std::unique_ptr<DragSubject> makeDrag(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInDrag>();
    auto game = std::make_unique<GameDrag>();
    // Testing the item covers both failures at once: a game that did not start and an item that
    // could not be placed.
    return game->item ? std::move(game) : nullptr;
}

void theHoldRadiusSetIsTheOneRead(DragSubject& s)
{
    // Two different radii are set in turn, so a host that answered a constant would fail one of
    // the checks.
    s.host->setHoldRadius(140.0f);
    EXPECT_EQ(s.host->holdRadius(), 140.0f);
    s.host->setHoldRadius(60.0f);
    EXPECT_EQ(s.host->holdRadius(), 60.0f);
}

// The dragged item is held on the ray from the eye through the pointer, the hold radius short of
// what the pointer meets (at it, when that lies nearer the eye than the radius).
void theItemIsHeldShortOfWhatThePointerMeets(DragSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no camera";
    // The camera is refreshed before the eye is read, so that the eye, the picked point and the
    // hold point belong to the same view.
    s.host->refreshCamera();
    const Vector3 eye = s.host->eyePosition();
    EXPECT_EQ(eye, s.game->app->worldView->eye());
    const Vector3 picked = s.game->app->viewState->getPickedPoint();
    const float reach = (picked - eye).length();
    // The eye and the picked point must lie apart, or there would be no ray to hold the item on.
    ASSERT_GT(reach, 0.0f);
    // The second radius is longer than the way to the picked point. With a reach of 400, a radius
    // of 60 holds the item 340 from the eye, and a radius of 500 holds it at the picked point.
    for (const float radius : {60.0f, reach + 100.0f}) {
        s.host->setHoldRadius(radius);
        const Vector3 held = s.host->holdPoint();
        EXPECT_NEAR((picked - held).length(), radius < reach ? radius : 0.0f, 0.5f) << radius;
        // The two parts add up to the whole reach only if the held point lies between the eye and
        // the picked point, so this catches a point off to the side or behind the eye.
        EXPECT_NEAR((held - eye).length() + (picked - held).length(), reach, 0.5f) << "on the ray, " << radius;
    }
}

void anElementMadeAvailableIsAvailable(DragSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no interface bar";
    s.host->setBarElementAvailable(InterfaceBar::Journal);
    EXPECT_TRUE(s.host->barElementAvailable(InterfaceBar::Journal));
}

void withoutAnAvatarNothingIsCarried(DragSubject& s)
{
    EXPECT_EQ(s.host->avatarItem(), nullptr);
    EXPECT_FALSE(s.host->avatarHasBody());
    // Starts at a real item, so finding null afterwards shows that the sweep wrote its answer.
    Item* contact = s.item;
    // With no avatar to stop, the sweep answers 1, the whole way.
    EXPECT_EQ(s.host->sweepAvatar(Vector3(0, 0, 0), Vector3(100, 0, 0), nullptr, contact), 1.0f);
    EXPECT_EQ(contact, nullptr);
    EXPECT_FALSE(s.host->takeIntoBackpack(s.item));
    EXPECT_EQ(s.host->quiver(), nullptr);
}

void anItemWithoutAModelHasASmallBox(DragSubject& s)
{
    float radius = -1.0f;
    Vector3 centre(1, 1, 1);
    Vector3 half;
    s.host->modelBounds(s.item, radius, centre, half);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(centre, Vector3());
    // These are half sizes, so the box is ten units across on each axis, around the item's own
    // origin.
    EXPECT_EQ(half, Vector3(5.0f, 5.0f, 5.0f));
}

void theClockRunsOn(DragSubject& s)
{
    const std::uint32_t before = s.host->tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The difference is unsigned, so it stays right if the count wraps between the readings: from
    // 0xFFFFFFFA to 14 is 20. Asking for 10 after a sleep of 20 leaves room for a clock that moves
    // in coarse steps.
    EXPECT_GE(s.host->tickCount() - before, 10u);
}

const contract::Promise<DragSubject> promises[] = {
    {"TheHoldRadiusSetIsTheOneRead", theHoldRadiusSetIsTheOneRead},
    {"TheItemIsHeldShortOfWhatThePointerMeets", theItemIsHeldShortOfWhatThePointerMeets},
    {"AnElementMadeAvailableIsAvailable", anElementMadeAvailableIsAvailable},
    {"WithoutAnAvatarNothingIsCarried", withoutAnAvatarNothingIsCarried},
    {"AnItemWithoutAModelHasASmallBox", anItemWithoutAModelHasASmallBox},
    {"TheClockRunsOn", theClockRunsOn},
};

CONTRACT_CASES(ItemDragHostContract, DragSubject, promises, makeDrag);

} // namespace itemdraghostcontract
