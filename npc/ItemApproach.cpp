/*
 * Finds where to stand to use an item, and starts an animation on its model. The point comes from
 * the first source that has one: attach face, centre of the shown model, item position.
 */
#include "npc/ItemApproach.h"

#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "world/Item.h"

Vector3 getApproachPoint(Item* item)
{
    if (!Item::isLive(item))
        return Vector3();
    Element* model = (item->flags() & Item::flagShown) ? item->getElement() : nullptr;
    // The update comes before both model lookups, so neither reads a stale placement.
    if (model)
        model->update();
    Vector3 point;
    // The hook is null until it is installed, hence the test before the call.
    if (activityAttachPoint && activityAttachPoint(item, approachAttachKind, point))
        return point;
    if (model)
        return model->getWorldCentre();
    const WorldPoint at = item->getWorldPosition();
    return Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
}

bool playItemAnimation(Item* item, std::int32_t anim, std::int32_t blendMs, float speed, std::int32_t idleAnim)
{
    QOAnimCon* controller = Item::isLive(item) ? item->getAnimController() : nullptr;
    if (!controller)
        return false;
    AnimRequest request;
    request.animationId = anim;
    request.restart = 1;
    request.speed = speed;
    request.rotationBlend = blendMs;
    request.translationBlend = blendMs;
    if (!controller->transitionToAnimation(request))
        return false;
    // Set after the transition is accepted, so a refused one leaves the idle animation alone.
    if (idleAnim != -1)
        controller->setIdleAnimation(idleAnim);
    return true;
}
