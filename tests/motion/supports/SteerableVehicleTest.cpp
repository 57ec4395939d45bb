// The steerable vehicle: boarded, turned and moved under steering commands carrying its riders,
// left again; turn and travel timings; the sway after a hit; places it may be; its save record.

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "tests/support/NullMovementBody.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/SteerableVehicle.h"
#include "motion/supports/VehicleHooks.h"
#include "tests/motion/supports/SupportWorld.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemHandle.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr float pi = 3.14159265f;

class SteerableVehicleTest : public SupportWorld {
protected:
    static constexpr std::uint16_t Craft = PlainA;
    static constexpr std::uint16_t Crate = PlainB;

    void SetUp() override
    {
        SupportWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SteerableVehicle::registerLoader();
        craft = ItemHandle(box(Craft, 1500, 1500, 2008, Vector3(-100, -100, 0), Vector3(100, 100, 20)));
        ASSERT_TRUE(craft.get());
        vehicle = new SteerableVehicle(craft.get());
        run(25);
    }

    static void run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 25)
            MovingSupport::updateAll(25.0f);
    }

    // A driver that is no character: boarding takes the non-avatar path.
    void board()
    {
        driver = ItemHandle(box(Crate, 1460, 1460, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
        ASSERT_TRUE(driver.get());
        vehicle->boardOrLeave(driver.get(), false);
        ASSERT_NE(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
    }

    void steer(float heading) { vehicle->command(SteerableVehicle::Steer, &heading, 0, false); }
    void travel(Vector3 point, bool absolute) { vehicle->command(SteerableVehicle::Travel, &point, 0, absolute); }

    ItemHandle craft, driver;
    SteerableVehicle* vehicle = nullptr;
};

TEST_F(SteerableVehicleTest, BoardedItTurnsAndTravelsCarryingItsRiderAndIsLeft)
{
    ItemHandle crate(box(Crate, 1540, 1500, 2030, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    ASSERT_TRUE(MovingSupport::addRider(craft.get(), crate.get()));
    board();
    EXPECT_EQ(craft.get()->getWorldPosition().z, 2008) << "it flies at its fixed height";

    // A quarter turn: the travel order starts the turn first, which takes 2000 ms.
    steer(pi / 2);
    travel(Vector3(0, -1, 0), false);
    EXPECT_EQ(vehicle->turning, 1);
    EXPECT_EQ(vehicle->turnDuration, 2000);
    EXPECT_EQ(vehicle->command(SteerableVehicle::Busy, nullptr, 0, false), 1);
    run(2000);
    EXPECT_EQ(vehicle->turning, 0);
    EXPECT_NEAR(vehicle->heading, pi / 2, 1e-4f);
    // The crate, 40 units ahead along x, is now 40 units along y.
    EXPECT_NEAR(crate.get()->getWorldPosition().x, 1500, 3);
    EXPECT_NEAR(crate.get()->getWorldPosition().y, 1540, 3);

    // Forward (0, -1) turned by a quarter is +x: 200 units in 1000 ms.
    travel(Vector3(0, -1, 0), false);
    EXPECT_EQ(vehicle->travelDuration, 1000);
    run(1000);
    EXPECT_EQ(vehicle->moving, 0);
    EXPECT_NEAR(craft.get()->getWorldPosition().x, 1700, 1);
    EXPECT_NEAR(craft.get()->getWorldPosition().y, 1500, 1);
    EXPECT_NEAR(crate.get()->getWorldPosition().x, 1700, 3);
    EXPECT_NEAR(crate.get()->getWorldPosition().y, 1540, 3);

    // An absolute order of 400 units takes 2000 ms.
    travel(Vector3(1700, 1900, 0), true);
    EXPECT_EQ(vehicle->travelDuration, 2000);
    run(2000);
    EXPECT_NEAR(craft.get()->getWorldPosition().y, 1900, 1);

    // Using it again leaves it; unoccupied it no longer travels.
    vehicle->boardOrLeave(driver.get(), false);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
    EXPECT_NE(crate.get()->flags() & Item::flagSolid, 0u) << "riders are solid again";
    travel(Vector3(0, -1, 0), false);
    run(1000);
    EXPECT_NEAR(craft.get()->getWorldPosition().x, 1700, 1);
}

TEST_F(SteerableVehicleTest, AnItemThePlayerHoldsIsLeftWhereItIsAndMeasuredAgain)
{
    ItemHandle crate(box(Crate, 1540, 1500, 2030, Vector3(-10, -10, 0), Vector3(10, 10, 20)));
    ASSERT_TRUE(MovingSupport::addRider(craft.get(), crate.get()));
    board();
    crate.get()->setProperty(ItemDrag::PropertyHeld, 1);
    travel(Vector3(0, -1, 0), false);
    run(1000);
    EXPECT_NEAR(craft.get()->getWorldPosition().y, 1300, 1);
    EXPECT_EQ(crate.get()->getWorldPosition().y, 1500) << "held, it does not ride along";
    // Let go, it rides on from where it now is relative to the vehicle.
    crate.get()->setProperty(ItemDrag::PropertyHeld, 0);
    travel(Vector3(0, -1, 0), false);
    run(1000);
    EXPECT_NEAR(crate.get()->getWorldPosition().y, 1300, 3);
}

TEST_F(SteerableVehicleTest, TurnTimesFollowTheAngle)
{
    board();
    const struct {
        float angle;
        int duration;
    } cases[] = {{pi, 4000}, {pi / 4, 1000}, {-pi / 2, 2000}};
    for (const auto& c : cases) {
        steer(vehicle->heading + c.angle);
        travel(Vector3(0, -1, 0), false);
        EXPECT_EQ(vehicle->turnDuration, c.duration) << c.angle;
        run(c.duration + 25);
        EXPECT_EQ(vehicle->turning, 0) << c.angle;
    }
    // Under a degree, the travel starts at once.
    steer(vehicle->heading + 0.001f);
    travel(Vector3(0, -1, 0), false);
    EXPECT_EQ(vehicle->turning, 0);
    EXPECT_EQ(vehicle->moving, 1);
}

TEST_F(SteerableVehicleTest, AfterAHitItSwaysTenTimesAsFastForFourSeconds)
{
    craft.get()->setFlags(craft.get()->flags() | SteerableVehicle::flagHit);
    run(25);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagHit, 0u);
    EXPECT_EQ(vehicle->swayStrength, 10.0f);
    run(3950);
    EXPECT_EQ(vehicle->swayStrength, 10.0f);
    run(50);
    EXPECT_EQ(vehicle->swayStrength, 1.0f);
    // Roll follows sin(strength x 0.05 x time x 4.712389) x 6 degrees.
    const float b = vehicle->swayStrength * 0.05f * vehicle->time;
    EXPECT_NEAR(vehicle->roll, std::sin(b * 4.712389f) * 0.10471976f, 1e-5f);
}

TEST_F(SteerableVehicleTest, DisabledItPutsItsDriverOffAndRefusesBoarding)
{
    board();
    craft.get()->setFlags(craft.get()->flags() | SteerableVehicle::flagDisabled);
    run(25);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
    vehicle->boardOrLeave(driver.get(), false);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
    EXPECT_GE(vehicle->swayStrength, 5.0f);
}

TEST_F(SteerableVehicleTest, ItMayBeOnlyInsideTheMapsInnerSquare)
{
    EXPECT_TRUE(vehicle->canBeAt(Vector3(1500, 1500, 2008)));
    EXPECT_FALSE(vehicle->canBeAt(Vector3(1000, 1500, 2008)));
    EXPECT_FALSE(vehicle->canBeAt(Vector3(1500, 130100, 2008)));
    EXPECT_TRUE(vehicle->canBeAt(Vector3(20000, 20000, 2008))) << "where no floor is found nothing is above it";
    // The avatar's own request needs the item's permission.
    ItemHandle user(box(Crate, 1460, 1460, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
    vehicle->boardOrLeave(user.get(), true);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
}

Item* riderItem = nullptr;
QOMovementCon* riderController = nullptr;

TEST_F(SteerableVehicleTest, ACharacterRidingItRestsOnItsCollisionObject)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    ItemHandle person(box(40, 1520, 1500, 2030, Vector3(-10, -10, 0), Vector3(10, 10, 60)));
    CollisionObject* own = MovingSupport::collisionOf(person.get());
    ASSERT_NE(own, nullptr);
    // Its floor query makes it active and pairs it with the deck it stands over.
    float slope = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    own->findFloor(slope, normal, flags);
    NullCollisionBody body(own);
    QOMovementCon controller;
    ASSERT_TRUE(controller.setItem(&body));
    controller.setPosition(Vector3(1520, 1500, 2030), false, false);
    riderItem = person.get();
    riderController = &controller;
    QOMovementCon::setControllerLookup(
        [](const ItemHandle& item) { return item.get() == riderItem ? riderController : nullptr; });
    ASSERT_TRUE(MovingSupport::addRider(craft.get(), person.get()));
    run(25);
    EXPECT_EQ(own->support, MovingSupport::collisionOf(craft.get()));
    ASSERT_EQ(MovingSupport::removeRider(craft.get(), person.get()), 1);
    QOMovementCon::setControllerLookup(nullptr);
    MovingSupport::destroyAll();
    initProcessTable();
}

TEST_F(SteerableVehicleTest, TheSaveRecordRoundTrips)
{
    board();
    steer(1.0f);
    travel(Vector3(0, -1, 0), false);
    run(500);
    // A shot: the weapon is ready again a second later, 700 ms from now.
    VehicleHooks& hooks = VehicleHooks::get();
    const VehicleHooks savedHooks = hooks;
    hooks.fireMissile = [](Item*, Item*, const Vector3&, const Vector3&) { return true; };
    vehicle->command(SteerableVehicle::Fire, nullptr, 0, false);
    hooks = savedHooks;
    run(300);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    SaveStreamScope scope(file);
    ASSERT_TRUE(MovingSupport::saveAll());
    struct {
        float time, heading, pendingTurn, x;
        std::int32_t turning, turnElapsed;
    } before{vehicle->time, vehicle->heading, vehicle->pendingTurn, vehicle->position.x, vehicle->turning,
             vehicle->turnElapsed};
    std::rewind(file);
    ASSERT_TRUE(MovingSupport::loadAll());
    ASSERT_EQ(MovingSupport::all().size(), 1u);
    auto* loaded = dynamic_cast<SteerableVehicle*>(MovingSupport::all().front());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->platform().get(), craft.get());
    EXPECT_EQ(loaded->driver.get(), driver.get());
    EXPECT_FLOAT_EQ(loaded->time, before.time);
    EXPECT_EQ(loaded->turning, before.turning);
    EXPECT_FLOAT_EQ(loaded->heading, before.heading);
    EXPECT_FLOAT_EQ(loaded->pendingTurn, before.pendingTurn);
    EXPECT_FLOAT_EQ(loaded->position.x, before.x);
    EXPECT_EQ(loaded->turnElapsed, before.turnElapsed);
    EXPECT_EQ(loaded->weaponTimer, 700);
    EXPECT_EQ(loaded->reapplyControl, 1) << "an occupied vehicle takes the controls back";
    // The record's transition number, patched: a known one loads, a damaged one refuses the record.
    // It starts 81 bytes from the end: 18 words and a byte of the vehicle's record follow it, then the
    // closing word.
    for (const auto& [number, loads] : {std::pair{std::int32_t{SteerableVehicle::Boarding}, true},
                                        std::pair{std::int32_t{7}, false}, std::pair{std::int32_t{-1}, false}}) {
        std::fseek(file, -81, SEEK_END);
        std::fwrite(&number, 4, 1, file);
        std::rewind(file);
        EXPECT_EQ(MovingSupport::loadAll(), loads) << "transition " << number;
        if (loads) {
            ASSERT_EQ(MovingSupport::all().size(), 1u);
            auto* patched = dynamic_cast<SteerableVehicle*>(MovingSupport::all().front());
            ASSERT_NE(patched, nullptr);
            EXPECT_EQ(patched->transition, SteerableVehicle::Boarding);
        }
    }
    std::fclose(file);
}

// The view taken as the avatar boards comes back with the record, so that leaving after a load gives
// back the view from before boarding. A record written before it was kept (those words 0) takes the
// clip distances from the boarded ones the world view's own record brought back.
TEST_F(SteerableVehicleTest, TheViewTakenAtBoardingComesBackWithTheRecord)
{
    static WorldView* gameView = nullptr;
    WorldView own;
    gameView = &own;
    CameraEffectHooks& hooks = CameraEffectHooks::get();
    const CameraEffectHooks savedHooks = hooks;
    hooks.gameView = [] { return gameView; };
    // The heads-up bar in mode 1 with its slots hidden when the avatar boards.
    VehicleHooks& vehicleHooks = VehicleHooks::get();
    const VehicleHooks savedVehicleHooks = vehicleHooks;
    vehicleHooks.setHudMode = [](std::int32_t) -> std::int32_t { return 1; };
    vehicleHooks.showHudSlots = [](bool) { return false; };
    own.setFarClipDistance(5000.0f);
    own.setMiddleClipDistance(3500.0f);
    own.setCameraDistance(2000);
    // The boarding camera glides to the boarded distance: 3500 x 1.5 - 2000.
    static float glideDistance = 0.0f;
    vehicleHooks.startScriptedCamera = [](std::int32_t, const Vector3&, float, float, float distance) {
        glideDistance = distance;
    };
    craft.get()->setFlags(craft.get()->flags() | SteerableVehicle::flagAvatarMayBoard);
    driver = ItemHandle(box(0, 1460, 1460, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
    ASSERT_TRUE(driver.get());
    // Riding, the avatar takes the helm.
    ASSERT_TRUE(MovingSupport::addRider(craft.get(), driver.get()));
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older record" : "a record with the view");
        SteerableVehicle* boarded = dynamic_cast<SteerableVehicle*>(MovingSupport::all().front());
        ASSERT_NE(boarded, nullptr);
        boarded->boardOrLeave(driver.get(), true);
        ASSERT_EQ(SteerableVehicle::boardedByAvatar(), boarded);
        ASSERT_EQ(own.farClip(), 7500.0f);
        ASSERT_EQ(own.middleClip(), 5250.0f);
        EXPECT_EQ(glideDistance, 3250.0f);

        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(MovingSupport::saveAll());
        }
        std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        // The far and middle clip, camera distance and limits: five words before a spare one and
        // the block's closing word.
        if (older)
            std::fill(bytes.end() - 28, bytes.end() - 8, 0);
        std::rewind(file);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::rewind(file);
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(MovingSupport::loadAll());
        }
        std::fclose(file);
        SteerableVehicle* loaded = SteerableVehicle::boardedByAvatar();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->savedView.hudMode, 1);
        EXPECT_FALSE(loaded->savedView.hudSlots);
        loaded->applyBoardedView(own);
        EXPECT_EQ(own.farClip(), 7500.0f);
        EXPECT_EQ(own.middleClip(), 5250.0f);
        EXPECT_EQ(own.getCameraDistance(), 3250);
        loaded->boardOrLeave(driver.get(), true);
        EXPECT_EQ(SteerableVehicle::boardedByAvatar(), nullptr);
        EXPECT_EQ(own.farClip(), 5000.0f);
        EXPECT_EQ(own.middleClip(), 3500.0f);
        // An older record cannot give back the camera distance from before boarding: the boarded
        // one stands in (the controller's orbit takes over after the leaving glide).
        EXPECT_EQ(own.getCameraDistance(), older ? 3250 : 2000);
    }
    hooks = savedHooks;
    vehicleHooks = savedVehicleHooks;
    vehicle = nullptr;
}

} // namespace
