/*
 * Counts the game time a door has stood open and then sends it the close event. run adds up frame
 * steps and, once the delay is over, puts the closing off for as long as the avatar stands in the
 * way of either wing. The timer ends when the door is gone or the event has been sent.
 */
#include "usecode/AutomaticDoorTimer.h"

#include "core/SaveFields.h"

#include <cmath>
#include "scene/Element.h"
#include "usecode/DoorUsecode.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

AutomaticDoorTimer::AutomaticDoorTimer()
{
    setName("AutomaticDoorTimer");
    procType = type;
    setRunMask(63);
}

AutomaticDoorTimer::AutomaticDoorTimer(Item* door) : AutomaticDoorTimer()
{
    door_ = door;
    addItem(door);
    setMapToCurrent();
}

// A null wing gives false, so the partner lookup may come back empty for a single door.
bool AutomaticDoorTimer::avatarInDoorway(Item* wing)
{
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    if (!avatar || !wing || !world->isShown(wing))
        return false;
    const Element* model = world->element(avatar);
    const float radius = model ? model->radius : 0.0f;
    const Vector3 apart = Vector3::fromPosition(world->position(avatar)) - Vector3::fromPosition(world->position(wing));
    // The avatar's radius widens the zone: a wing 64 wide and a radius of 20 block closing at
    // under 84 units.
    return apart.length() - radius < door::width(wing);
}

void AutomaticDoorTimer::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* door = door_.get();
    if (!world || !Item::isLive(door)) {
        fail();
        return;
    }
    elapsed_ += static_cast<float>(world->frameStep());
    if (elapsed_ < delay_)
        return;
    // A door that is not shown is closed without this test.
    if (world->isShown(door) && (avatarInDoorway(door) || avatarInDoorway(door::findPartner(door)))) {
        // elapsed_ keeps running, so after 30 s the next look comes at 35 s.
        delay_ += waitStep;
        return;
    }
    sendUsecodeEvent(door, usecodeEvent::Trigger, nullptr, door::codeClose, 0);
    // The event may already have ended this timer, in which case it must not be ended again.
    if (!hasFlag(FlagTerminated))
        fail();
}

int AutomaticDoorTimer::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, door_.save())
        && writeFloat(file, elapsed_);
    return written ? 1 : 0;
}

int AutomaticDoorTimer::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    float elapsed = 0.0f;
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readFloat(file, elapsed)
        || !std::isfinite(elapsed))
        return 0;
    door_.load(row);
    elapsed_ = elapsed;
    delay_ = defaultDelay;
    return 1;
}

void AutomaticDoorTimer::postLoad()
{
    if (Item* door = door_.get(); door && !hasItem(door))
        addItem(door);
}
