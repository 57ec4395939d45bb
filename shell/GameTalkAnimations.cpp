/*
 * Fills the animation, movement and heading entries of a TalkWorld with functions that look up an
 * item's controllers when called and keep none of them. A gesture started for a process carries
 * that process's pid and a key in its end callback; when the animation ends, gestureEnded turns
 * the pid back into a process and passes the event on. An item that is not live or lacks the
 * controller gets a fallback answer: null, -1, false or 0, and for the idle test true.
 */
#include "shell/GameTalkAnimations.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/ScalarMath.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationAnimationProcess.h"
#include "talk/TalkWorld.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float RadToDeg = 180.0f / Pi;
constexpr int GestureCallback = ConversationAnimationProcess::CallbackEntry;

QOAnimCon* animations(Item* item)
{
    return Item::isLive(item) ? item->getAnimController() : nullptr;
}

QOMovementCon* movement(Item* item)
{
    return Item::isLive(item) ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
}

// The end of a gesture: first is the gesture process's pid, second the performer key.
void gestureEnded(std::int32_t animation, std::int32_t pid, const ItemHandle&, std::int32_t key, std::int32_t)
{
    // The pid may name another process by now: only a gesture process answers.
    if (auto* process = dynamic_cast<ConversationAnimationProcess*>(getProcess(pid)))
        ConversationAnimationProcess::onAnimationEvent(process, key, animation,
                                                       ConversationAnimationProcess::AnimationEndEvent);
}

// The process goes into the request as a pid, not a pointer, so it may end before its animation
// does. A null process starts the animation without an end callback. True means the controller
// accepted the transition.
bool startAnimation(Item* item, int animation, float speed, Process* process, int key)
{
    QOAnimCon* controller = animations(item);
    if (!controller)
        return false;
    AnimRequest request;
    request.animationId = animation;
    request.restart = 1;
    request.speed = speed;
    if (process)
        request.callbacks[CallbackAnimEnd] = {GestureCallback, process->getPid(), key};
    if (!controller->transitionToAnimation(request))
        return false;
    logMessage("talk: gesture %d by NPC %d", animation, item->type());
    return true;
}

// The record's move-pending count and the movement controller's idle test; a character without a
// controller stands still.
bool movementIdle(Item* item)
{
    if (!Item::isLive(item))
        return true;
    // The NPC record is found by the item's type. A non-zero count settles the answer before the
    // controller is asked; an item without a record is judged by its controller alone.
    if (const NPCRecord* record = getNpcRecord(item->type()); record && record->moverCount != 0)
        return false;
    const QOMovementCon* controller = movement(item);
    return !controller || controller->isIdle();
}

} // namespace

void installGameTalkAnimations(TalkWorld& w)
{
    // Requests carry just this callback number, so the function must be in the table before a
    // gesture started below can end.
    FrameCallbackTable::setAnimation(GestureCallback, gestureEnded);
    w.hasAnimationController = [](Item* item) { return animations(item) != nullptr; };
    w.currentAnimation = [](Item* item) {
        const QOAnimCon* controller = animations(item);
        return controller ? controller->getCurrentAnimation() : -1;
    };
    w.idleAnimation = [](Item* item) {
        const QOAnimCon* controller = animations(item);
        return controller ? controller->getIdleAnimation() : -1;
    };
    w.startAnimation = startAnimation;
    w.clearAnimationCallback = [](Item* item, int animation) {
        // Only the end role holds the gesture callback; -1 matches no other role's entry.
        constexpr std::int32_t roles[4] = {-1, GestureCallback, -1, -1};
        if (QOAnimCon* controller = animations(item))
            controller->clearCallbacks(animation, roles);
    };
    w.restartIdleAnimation = [](Item* item) {
        QOAnimCon* controller = animations(item);
        // Without an idle animation there is nothing to restart, and -1 must not reach the request
        // as an animation id.
        if (!controller || controller->getIdleAnimation() == -1)
            return;
        AnimRequest request;
        request.animationId = controller->getIdleAnimation();
        request.restart = 1;
        controller->transitionToAnimation(request);
    };
    w.movementIdle = movementIdle;

    // The controller's yaw is the way the character faces; its model is turned half a turn further.
    w.itemHeading = [](Item* item) {
        return Item::isLive(item) ? item->getOrientation().getRotationZ() * RadToDeg : 0.0f;
    };
    w.controllerHeading = [](Item* item, float& radians) {
        const QOMovementCon* controller = movement(item);
        if (!controller)
            return false;
        // Half a turn is added here and taken off again in startTurnToAngle, so a heading read
        // here can be passed back unchanged: a yaw of 0.5 reads as 0.5 + Pi, and turning to that
        // asks for 0.5 again. When the item has no controller, radians keeps its old value.
        radians = normalizeAngle(controller->getYaw() + Pi);
        return true;
    };
    w.startTurnToAngle = [](int npc, float heading) {
        startTurnToAngle(npc, nullptr, normalizeAngle(heading - Pi), nullptr, 0);
    };
}
