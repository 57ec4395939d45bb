/*
 * Gives a shambling body its walk clips and matches its speed to them. Attaching a body picks one
 * of three clip tables from the item's base type, and so does resetting the defaults; a caller
 * that knows the creature type can pick a table directly. Whenever a walk clip is then selected,
 * its stride is scaled to the body and the speed worked out again.
 */
#include "creatures/ZombieMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/Type.h"

const std::int32_t ZombieMovementController::zombieSet[Movements] = {912, 872, -1, -1, -1, -1, -1,
                                                                     -1,  -1,  872, -1, -1, -1};
const std::int32_t ZombieMovementController::firstPartSet[Movements] = {914, 881, -1, -1, -1, -1, -1,
                                                                        -1,  -1,  881, -1, -1, -1};
const std::int32_t ZombieMovementController::secondPartSet[Movements] = {913, 888, -1, -1, -1, -1, -1,
                                                                         -1,  -1,  888, -1, -1, -1};

ZombieMovementController::ZombieMovementController()
{
    procType = ProcType;
    setName("ZombieMovementController");
    setRunMask(63);
}

bool ZombieMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    // The clip tables are in place by now, and a model that already has an animation controller
    // keeps it.
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(20.0f, 128.0f);
    return true;
}

void ZombieMovementController::setDefaultTravelAnimations()
{
    setTravelAnimationsForItem();
}

void ZombieMovementController::setTravelAnimationsForItem()
{
    const Item* item = item_.get();
    const Type* type = item ? Type::get(item->type()) : nullptr;
    // A missing item or unknown type becomes -1 and so ends in the general clips of QOMovementCon.
    switch (type ? type->baseType : -1) {
    case 204:
        setTravelAnimations(firstPartSet, WALK);
        break;
    case 205:
        setTravelAnimations(secondPartSet, WALK);
        break;
    case 206:
        setTravelAnimations(zombieSet, WALK);
        break;
    default:
        QOMovementCon::setDefaultTravelAnimations();
        break;
    }
}

void ZombieMovementController::setTravelAnimationsForCreature(int creatureType)
{
    // Creature types 8, 47 and 48 get the same tables as base types 206, 204 and 205; another
    // creature type falls back on the body's item.
    switch (creatureType) {
    case 8:
        setTravelAnimations(zombieSet, WALK);
        break;
    case 47:
        setTravelAnimations(firstPartSet, WALK);
        break;
    case 48:
        setTravelAnimations(secondPartSet, WALK);
        break;
    default:
        setDefaultTravelAnimations();
        break;
    }
}

void ZombieMovementController::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
    float stride = 0.0f, period = 0.0f;
    // Tests pendingAnim_ instead of the argument, so the base call has to come first. Clips other
    // than the three walks leave the stride as the base call set it.
    switch (pendingAnim_) {
    case 872:
        stride = 51.3f;
        period = 2.0333333f;
        break;
    case 881:
        stride = 64.0f;
        period = 2.0333333f;
        break;
    case 888:
        stride = 64.0f;
        period = 2.5333333f;
        break;
    default:
        return;
    }
    // Only the distance grows with the body, not the period: clip 872 at scale 2 covers 102.6
    // units in the same 2.0333333.
    strideDist_ = stride * scale_;
    stridePeriod_ = period;
    animSpeed_ = 1.0f;
    updateSpeed();
}
