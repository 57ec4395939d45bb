/*
 * Builds the clip requests creatures send to their body's animation controller, each with numbered
 * contact and end callbacks that report back the frames of the clip. One helper starts a clip at
 * once and may first take movement away from the controller; the others find the animator of a
 * shown body and fill in a blended request that the caller can still adjust before starting it.
 */
#include "creatures/CreatureClips.h"

#include "motion/animation/AnimRequest.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/Combatant.h"
#include "world/Item.h"
#include "scene/Element.h"

namespace {

constexpr int ContactCallback = 13;
constexpr int EndCallback = 15;
constexpr int LoopCallback = 14;
constexpr std::uint32_t StopsController = 0x2;

} // namespace

bool playFlaggedClip(QOMovementCon* controller, std::int32_t animation, bool loopCallback)
{
    std::uint32_t flags = 0;
    getAnimationFlags(animation, flags);
    // This happens before the model is looked up, so a false result does not mean that the
    // controller was left untouched.
    if (controller && (flags & StopsController)) {
        controller->beginAnimationOverride();
        controller->resetCommands(false);
    }
    Element* model = controller ? controller->getModel() : nullptr;
    QOAnimCon* anim = model ? model->animController : nullptr;
    if (!anim)
        return false;
    AnimRequest request;
    request.animationId = animation;
    request.lockFlags = flags;
    request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    if (loopCallback)
        request.callbacks[CallbackLoop] = {LoopCallback, 0, 0};
    return anim->transitionToAnimation(request);
}

QOAnimCon* shownBodyAnimator(const Combatant& combatant)
{
    const Item* body = combatant.bodyItem();
    const QOMovementCon* controller = combatant.controller();
    Element* model = controller ? controller->getModel() : nullptr;
    // A body out of view gives null even when its model exists.
    if (!body || !(body->flags() & Item::flagShown))
        return nullptr;
    return model ? model->animController : nullptr;
}

AnimRequest bodyClipRequest(std::int32_t animation, std::int32_t blendMs)
{
    AnimRequest request;
    request.animationId = animation;
    request.rotationBlend = request.translationBlend = blendMs;
    request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    return request;
}
