/*
 * Turns elapsed game time into whole alpha steps for one attached node and, when its alpha would
 * reach zero, takes the node off the model and deletes it. run() first finds the node again by its
 * instance number, then waits out the delay, then fades. Both ways out fail the process, so
 * nothing runs after the removal.
 */
#include "usecode/FadeOutElementProcess.h"

#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/DelayCountdown.h"
#include "usecode/UsecodeWorld.h"

namespace fadeoutelementprocess {

constexpr int usecodeRunMask = 63;

} // namespace fadeoutelementprocess

FadeOutElementProcess::FadeOutElementProcess()
{
    setName("FadeOutElementProcess");
    procType = type;
    setRunMask(fadeoutelementprocess::usecodeRunMask);
}

FadeOutElementProcess::FadeOutElementProcess(Item* owner, ElementInstance* faded, std::uint32_t delayMs,
                                             std::uint32_t intervalMs)
    : FadeOutElementProcess()
{
    item = owner;
    setMapToCurrent();
    node = faded;
    instance = faded ? faded->instance : 0;
    delay = delayMs;
    interval = intervalMs;
}

// Uses world, owner and model without tests, so it relies on the checks at the top of run(). The
// body is rebuilt after the detach, since before it the node would still count in the shape.
void FadeOutElementProcess::removeNode()
{
    UsecodeWorld& world = *usecodeWorld();
    Item* owner = item.get();
    Element* model = world.element(owner);
    delete model->detachInstance(instance);
    node = nullptr;
    world.rebuildPhysicsBody(owner);
    fail();
}

void FadeOutElementProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* owner = item.get();
    Element* model = world && owner && world->isShown(owner) ? world->element(owner) : nullptr;
    // The node may have been taken off (and deleted) by something else: compare before touching it.
    // Instance 0 is the model itself, never an attached part.
    if (!model || !node || instance == 0 || model->findNodeByInstance(nullptr, instance) != node) {
        fail();
        return;
    }
    const std::uint32_t step = world->frameStep();
    if (countDownDelay(delay, step))
        return;
    // Zero means no fade: the node goes at once, and the division below never sees a zero divisor.
    if (interval == 0) {
        removeNode();
        return;
    }
    accumulator += step;
    // With an interval of 10 and 25 ms gathered, alpha drops by 2 and 5 ms stay for the next run.
    const int steps = static_cast<int>(accumulator / interval);
    accumulator %= interval;
    const int alpha = node->getAlpha() - steps;
    if (alpha <= 0) {
        removeNode();
        return;
    }
    node->setAlpha(alpha, -1);
    model->setAlpha(model->getAlpha());
}

int FadeOutElementProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    fail();
    return 1;
}
