/*
 * Carries a traveller from a skygate to the destination whose number the gate holds. The
 * constructor calls setup, which checks the gate and copies the table entry; run then starts a
 * departure effect, waits for it to end and changes the map. Each way out, the completed journey
 * included, goes through fail.
 */
#include "usecode/GateTport.h"

#include "talk/GlobalFlags.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace gatetport {
constexpr float pi = 3.14159265358979f;
constexpr float hereRange = 256.0f;
} // namespace gatetport

GateTport::GateTport(Item* gate, Item* traveller) : gate_(gate), traveller_(traveller)
{
    setName("GateTport");
    procType = 0;
    setRunMask(63);
    setMapToCurrent();
    setup();
}

void GateTport::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* gate = gate_.get();
    if (!world || !Item::isLive(gate) || !Item::isLive(traveller_.get())) {
        fail();
        return;
    }
    const std::int32_t number = world->getProperty(gate, skygate::armedProperty);
    const std::int32_t effect = world->getProperty(gate, skygate::effectProperty);
    if (number < 1 || number > 8) {
        fail();
        return;
    }
    SkygateDestinations table;
    buildSkygateDestinations(table);
    // Gate numbers run from 1 to 8 and the table from 0, so number 3 reads entry 2. The range
    // check above keeps the index within these eight.
    entry_ = table[static_cast<std::size_t>(number - 1)];
    // A destination less than 256 units away counts as the gate's own place: the arrival flag is
    // cleared, the effect stopped and no journey begins. Squared lengths are compared, so no root
    // is needed.
    if ((entry_.position - Vector3::fromPosition(world->position(gate))).lengthSquared() < gatetport::hereRange * gatetport::hereRange) {
        GlobalFlags::set(skygate::arrivalFlag, 0);
        if (auto stop = MechanismHooks::get().stopEffect)
            stop(effect);
        fail();
        return;
    }
    step_ = 2;
}

void GateTport::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* traveller = traveller_.get();
    if (!world || !Item::isLive(traveller)) {
        fail();
        return;
    }
    int unusedId = 0;
    switch (step_) {
    case 2:
        // Without a departure effect the move follows at once.
        startSkygateEffect(traveller, nullptr, 5, effectItem_, unusedId);
        step_ = 3;
        break;
    case 3:
        // Waits one run after another until the effect item is gone.
        if (Item::isLive(effectItem_.get()))
            break;
        // The gate is disarmed before the map changes. A gate that has gone by now is passed over,
        // and the journey still takes place.
        if (Item* gate = gate_.get(); Item::isLive(gate))
            world->setProperty(gate, skygate::armedProperty, 0);
        // The half turn about the vertical axis makes the traveller arrive facing the opposite way
        // to the one held at departure.
        if (auto change = MechanismHooks::get().changeMapTo)
            change(entry_.map, entry_.position,
                   Quaternion::product(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), gatetport::pi),
                                       world->orientation(traveller)));
        GlobalFlags::set(skygate::arrivalFlag, entry_.arrivalValue);
        // Reuses the departure effect's handle, but nothing waits for this effect: the process
        // ends right after starting it.
        startSkygateEffect(traveller, nullptr, 7, effectItem_, unusedId);
        fail();
        break;
    default:
        fail();
        break;
    }
}
