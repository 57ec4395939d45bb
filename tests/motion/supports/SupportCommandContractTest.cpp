// What the senders of a moving support's commands rely on (the player's controls, the ship patrol,
// the mount's seating, the rider carrier's attack), run against the tests' recording support and
// the game's steerable vehicle: a travel order's point and flag move it, a steer order turns it
// before the next travel, it is busy until it arrives, fire hands the missile hook its muzzle,
// shooter and heading, placing itself puts its item back at its flight place, and an order it does
// not know answers 0 and moves nothing.

#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "motion/supports/SteerableVehicle.h"
#include "motion/supports/VehicleHooks.h"
#include "tests/motion/supports/SupportWorld.h"
#include "tests/support/Contract.h"
#include "tests/support/RecordingSupport.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace supportcommandcontract {

constexpr float Pi = 3.14159265f;
const Vector3 Forward(0.0f, -1.0f, 0.0f);

// A craft at (1500, 1500) in the flat world carrying the side's support; the game's vehicle is
// boarded by a crate (a driver that is not the avatar).
class SupportSubject : public SupportWorld {
public:
    static constexpr std::uint16_t Craft = PlainA;
    static constexpr std::uint16_t Crate = PlainB;

    explicit SupportSubject(contract::Side side) : savedHooks(VehicleHooks::get())
    {
        SetUp();
        if (HasFatalFailure())
            return;
        craft = ItemHandle(box(Craft, 1500, 1500, 2008, Vector3(-100, -100, 0), Vector3(100, 100, 20)));
        if (!craft.get())
            return;
        if (side == contract::Side::StandIn) {
            support = new testsupport::RecordingSupport(craft.get());
            return;
        }
        auto* vehicle = new SteerableVehicle(craft.get());
        support = vehicle;
        run(25);
        driver = ItemHandle(box(Crate, 1460, 1460, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
        if (driver.get())
            vehicle->boardOrLeave(driver.get(), false);
    }
    ~SupportSubject() override
    {
        TearDown();
        VehicleHooks::get() = savedHooks;
    }
    SupportSubject(const SupportSubject&) = delete;
    SupportSubject& operator=(const SupportSubject&) = delete;

    static void run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 25)
            MovingSupport::updateAll(25.0f);
    }

    std::int32_t travel(Vector3 point, bool absolute) { return support->command(0, &point, 0, absolute); }
    std::int32_t steer(float heading) { return support->command(1, &heading, 0, false); }
    bool busy() { return support->command(4, nullptr, 0, false) != 0; }
    WorldPoint at() const { return craft.get()->getWorldPosition(); }

    VehicleHooks savedHooks;
    ItemHandle craft, driver;
    MovingSupport* support = nullptr;

private:
    void TestBody() override {}
};

std::unique_ptr<SupportSubject> makeSubject(contract::Side side)
{
    auto subject = std::make_unique<SupportSubject>(side);
    return subject->support ? std::move(subject) : nullptr;
}

void expectAt(const SupportSubject& s, float x, float y)
{
    EXPECT_NEAR(static_cast<float>(s.at().x), x, 1.0f);
    EXPECT_NEAR(static_cast<float>(s.at().y), y, 1.0f);
}

// The player's forward key: a relative order of (0, -1).
void aRelativeTravelGoesTwoHundredUnitsAlongItsHeadingInASecond(SupportSubject& s)
{
    EXPECT_EQ(s.travel(Forward, false), 0);
    SupportSubject::run(1000);
    expectAt(s, 1500, 1300);
}

// The ship patrol's order to a marker: absolute, five milliseconds a unit; it waits while busy.
void anAbsoluteTravelGoesToThePointAndIsBusyUntilItArrives(SupportSubject& s)
{
    EXPECT_FALSE(s.busy());
    s.travel(Vector3(1500, 1900, 0), true);
    EXPECT_TRUE(s.busy());
    SupportSubject::run(1975);
    EXPECT_TRUE(s.busy()) << "400 units take 2000 ms";
    SupportSubject::run(25);
    EXPECT_FALSE(s.busy());
    expectAt(s, 1500, 1900);
}

// The patrol's heading, then its travel: the turn comes first, and later travels go the new way.
void aSteerOrderTurnsItBeforeItsNextTravel(SupportSubject& s)
{
    s.steer(Pi / 2);
    s.travel(Forward, false);
    EXPECT_TRUE(s.busy()) << "turning";
    SupportSubject::run(2025);
    EXPECT_FALSE(s.busy());
    expectAt(s, 1500, 1500);
    s.travel(Forward, false);
    SupportSubject::run(1000);
    expectAt(s, 1700, 1500);
}

struct Fired {
    Item* vehicle = nullptr;
    Item* shooter = nullptr;
    Vector3 muzzle;
    Vector3 direction;
    int times = 0;
};
Fired fired;

// The player's look key and the rider carrier's attack: one missile a second from the muzzle along
// the heading, credited to the vehicle when no avatar drives.
void fireHandsTheMissileHookItsMuzzleShooterAndHeading(SupportSubject& s)
{
    fired = {};
    VehicleHooks& hooks = VehicleHooks::get();
    hooks.attachPoint = [](Item*, int kind, Vector3& position, float& heading) {
        if (kind != SteerableVehicle::muzzle)
            return false;
        position = Vector3(1500, 1400, 2020);
        heading = 0.0f;
        return true;
    };
    hooks.fireMissile = [](Item* vehicle, Item* shooter, const Vector3& muzzle, const Vector3& direction) {
        fired = {vehicle, shooter, muzzle, direction, fired.times + 1};
        return true;
    };
    EXPECT_EQ(s.support->command(2, nullptr, 0, false), 0);
    ASSERT_EQ(fired.times, 1);
    EXPECT_EQ(fired.vehicle, s.craft.get());
    EXPECT_EQ(fired.shooter, s.craft.get());
    EXPECT_EQ(fired.muzzle, Vector3(1500, 1400, 2020));
    EXPECT_NEAR(fired.direction.x, Forward.x, 1e-5f);
    EXPECT_NEAR(fired.direction.y, Forward.y, 1e-5f);
    s.support->command(2, nullptr, 0, false);
    EXPECT_EQ(fired.times, 1) << "the weapon is not ready again yet";
    SupportSubject::run(1000);
    s.support->command(2, nullptr, 0, false);
    EXPECT_EQ(fired.times, 2);
}

// The mount's seating: whatever moved its item, the vehicle puts it back where it flies.
void placingItselfPutsItsItemBackAtItsFlightPlace(SupportSubject& s)
{
    s.craft.place(WorldPoint(1600, 1650, 100), Quaternion::identity, false);
    ASSERT_EQ(s.at().x, 1600);
    EXPECT_EQ(s.support->command(7, nullptr, 0, false), 0);
    expectAt(s, 1500, 1500);
    EXPECT_NEAR(static_cast<float>(s.at().z), SteerableVehicle::flightHeight, 1.0f);
}

// Idle, without the avatar aboard, and for orders it does not know: 0, and nothing moves.
void idleItAnswersZeroAndAnOrderItDoesNotKnowMovesNothing(SupportSubject& s)
{
    EXPECT_EQ(s.support->command(4, nullptr, 0, false), 0) << "not busy";
    EXPECT_EQ(s.support->command(5, nullptr, 0, false), 0) << "the avatar is not aboard";
    EXPECT_EQ(s.support->command(42, nullptr, 3, true), 0);
    SupportSubject::run(500);
    expectAt(s, 1500, 1500);
}

const char* const movesNothing = "it keeps the order and moves nothing: the senders' tests read what it was sent";

const contract::Promise<SupportSubject> promises[] = {
    {"ARelativeTravelGoesTwoHundredUnitsAlongItsHeadingInASecond", movesNothing,
     &aRelativeTravelGoesTwoHundredUnitsAlongItsHeadingInASecond},
    {"AnAbsoluteTravelGoesToThePointAndIsBusyUntilItArrives", movesNothing,
     &anAbsoluteTravelGoesToThePointAndIsBusyUntilItArrives},
    {"ASteerOrderTurnsItBeforeItsNextTravel", movesNothing, &aSteerOrderTurnsItBeforeItsNextTravel},
    {"FireHandsTheMissileHookItsMuzzleShooterAndHeading", "it has no weapon and asks no hook",
     &fireHandsTheMissileHookItsMuzzleShooterAndHeading},
    {"PlacingItselfPutsItsItemBackAtItsFlightPlace", movesNothing, &placingItselfPutsItsItemBackAtItsFlightPlace},
    {"IdleItAnswersZeroAndAnOrderItDoesNotKnowMovesNothing", &idleItAnswersZeroAndAnOrderItDoesNotKnowMovesNothing},
};

CONTRACT_CASES(SupportCommandContract, SupportSubject, promises, makeSubject);

} // namespace supportcommandcontract
