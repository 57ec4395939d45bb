/*
 * Plays the vision as a small state machine that moves on by at most one stage per run: opening
 * effect, trigger, then either a hand-over to the camera or a timed second effect. The constructor
 * takes the saving hold and the destructor cleans up the effect item, whichever stage the process
 * ends in.
 */
#include "usecode/crystalBallEffect.h"

#include <algorithm>
#include <iterator>

#include "core/CrashBox.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

// The effect's item at the ball, or a null handle when none was made.
ItemHandle playAt(Item* ball, int variant)
{
    const UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(ball) || !world)
        return ItemHandle();
    // All twelve parameters are passed as -1.
    float parameters[12];
    std::fill(std::begin(parameters), std::end(parameters), -1.0f);
    const Vector3 at = Vector3::fromPosition(world->position(ball));
    PoofEmitter* emitter = createWorldEffectAtPoint(crystalBallEffect::Effect, variant, at, parameters);
    return emitter ? emitter->item : ItemHandle();
}

} // namespace

crystalBallEffect::crystalBallEffect(Item* ball) : ball_(ball)
{
    setName("crystalBallEffect");
    procType = 0;
    setRunMask(AllRunMask);
    addItem(ball);
    savingHold_.take();
}

crystalBallEffect::~crystalBallEffect()
{
    // While a scripted camera runs the effect item is not destroyed here, only its handle is
    // released.
    if (!ScriptedCamera::running() && Item::isLive(effectItem_.get()))
        if (UsecodeWorld* world = usecodeWorld())
            world->destroyItem(effectItem_.get());
    effectItem_.release();
    ball_.release();
}

void crystalBallEffect::run()
{
    switch (stage_) {
    case 0:
        // A ball gone before its vision began shows none (and holds saving no longer).
        if (!Item::isLive(ball_.get())) {
            fail();
            break;
        }
        effectItem_ = playAt(ball_.get(), OpeningVariant);
        // When no effect could be made the stage stays 0, so the next run tries again.
        if (effectItem_.get())
            stage_ = 1;
        break;
    case 1:
        // The opening effect sets the pace: nothing happens until its item is gone.
        if (Item::isLive(effectItem_.get()))
            break;
        effectItem_.release();
        if (triggerSystem && Item::isLive(ball_.get()))
            triggerSystem->triggerItem(ball_.get(), 0, 0);
        // The camera is looked for on a later run, after the trigger has been fired.
        stage_ = 2;
        break;
    case 2:
        if (ScriptedCamera* camera = ScriptedCamera::running()) {
            camera->attachEyeEffect();
            logMessage("crystal ball: eye effect given to the scripted camera");
            fail();
            break;
        }
        effectItem_ = playAt(ball_.get(), VisionVariant);
        logMessage("crystal ball: vision at the ball");
        elapsed_ = 0;
        stage_ = 3;
        break;
    default: {
        const UsecodeWorld* world = usecodeWorld();
        // Without a world no time passes. With steps of 50 the 3000 are reached on the 60th run.
        elapsed_ += world ? world->frameStep() : 0;
        if (elapsed_ >= duration_)
            fail();
        break;
    }
    }
}
