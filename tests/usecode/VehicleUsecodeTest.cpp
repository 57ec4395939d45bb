// The vehicle's usecode: made and removed with the fast area, characters (only) seated and let off
// on contact, boarded and left on use.

#include "motion/supports/SteerableVehicle.h"
#include "tests/motion/supports/SupportWorld.h"
#include "usecode/VehicleUsecodeHandlers.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

class VehicleUsecodeTest : public SupportWorld {
protected:
    static constexpr std::uint16_t Character = 40;

    void SetUp() override
    {
        SupportWorld::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so its failure has
        // to be asked for before going on.
        ASSERT_FALSE(HasFatalFailure());
        installVehicleUsecode();
        // With the bounds as offsets from its position, the craft spans 1400 to 1600 in x and y
        // and 2008 to 2028 in z, so the person and the crate at 2030 start just above its top.
        craft = ItemHandle(box(PlainA, 1500, 1500, 2008, Vector3(-100, -100, 0), Vector3(100, 100, 20)));
        ASSERT_TRUE(craft.get());
    }

    void send(void (*handler)(UsecodeArgs*), Item* other, int arg, int value = 0)
    {
        UsecodeArgs args;
        args.item = craft;
        args.other = ItemHandle(other);
        args.arg = arg;
        args.value = value;
        handler(&args);
    }

    // Looks the vehicle up afresh on each call, since the fast area events make and remove it. The
    // result is null when the craft has no support or one of another type.
    SteerableVehicle* vehicle() const
    {
        return dynamic_cast<SteerableVehicle*>(MovingSupport::findBySupport(craft.get()));
    }

    ItemHandle craft;
};

TEST_F(VehicleUsecodeTest, ItLivesInTheFastAreaSeatsCharactersAndIsBoarded)
{
    send(vehicleFastArea, nullptr, 1);
    ASSERT_NE(vehicle(), nullptr);
    EXPECT_EQ(craft.get()->getProperty(MovingSupport::chunkCrossingProperty), 1);

    ItemHandle person(box(Character, 1480, 1500, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 50)));
    ItemHandle crate(box(PlainB, 1520, 1500, 2030, Vector3(-5, -5, 0), Vector3(5, 5, 10)));
    // The touch's begin or end comes in the event's value; its first integer is the record's own.
    send(vehicleContact, person.get(), 0, contactBegan);
    send(vehicleContact, crate.get(), 0, contactBegan);
    ASSERT_EQ(vehicle()->riders().size(), 1u) << "only characters ride on contact";
    EXPECT_EQ(vehicle()->riders().front().item.get(), person.get());

    send(vehicleUse, person.get(), 0);
    EXPECT_NE(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);
    EXPECT_EQ(vehicle()->driver.get(), person.get());
    // Use toggles: the same call that seated the driver now clears the occupied flag.
    send(vehicleUse, person.get(), 0);
    EXPECT_EQ(craft.get()->flags() & SteerableVehicle::flagOccupied, 0u);

    send(vehicleContact, person.get(), 1, contactEnded);
    EXPECT_TRUE(vehicle()->riders().empty());
    send(vehicleFastArea, nullptr, 0);
    // Asked without the cast in vehicle(), which would also give null for a support of another
    // type.
    EXPECT_EQ(MovingSupport::findBySupport(craft.get()), nullptr);
}

} // namespace
