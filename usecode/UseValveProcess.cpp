/*
 * Spins a used valve and blocks further use until the spin is over. useValve sets the turning
 * flag, fires the trigger and starts the mover, then leaves a process waiting on that mover, whose
 * run clears the flag.
 */
#include "usecode/UseValveProcess.h"

#include "usecode/NewItemMover.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <numbers>

namespace {
constexpr std::uint32_t limitedSpinNoCollision = 0x18;
}

UseValveProcess::UseValveProcess()
{
    setName("UseValveProcess");
    procType = type;
}

UseValveProcess::UseValveProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("UseValveProcess");
    procType = type;
}

void UseValveProcess::run()
{
    if (Item* valve = item.get(); Item::isLive(valve))
        valve->setFlags(valve->flags() & ~flagTurning);
    fail();
}

void useValve(UsecodeArgs* args)
{
    Item* valve = args->item.get();
    const UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(valve) || !world || (valve->flags() & UseValveProcess::flagTurning))
        return;
    valve->setFlags(valve->flags() | UseValveProcess::flagTurning);
    if (triggerSystem)
        triggerSystem->triggerItem(valve, 0, 0);
    NewItemMover* mover = startItemMoverSpinning(valve, world->position(valve), 0.0f, Vector3(0.0f, 1.0f, 0.0f),
                                                 UseValveProcess::spinRate, limitedSpinNoCollision,
                                                 std::numbers::pi_v<float> / 2.0f);
    // The process is created even without a mover: with nothing to wait for it simply runs, and
    // the flag is cleared. Otherwise the valve would go on refusing use.
    auto* process = new UseValveProcess(*args);
    if (mover)
        process->waitFor(mover);
}
