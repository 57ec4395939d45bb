// The game view's answers to item dragging about the camera controller, the avatar's body and an
// item's model: the parts of the drag that reach into the collision world, the movement
// controller and the moving supports.
#include "shell/GameViewWorld.h"

#include "motion/collision/CollisionObject.h"
#include "motion/collision/SweepFlags.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/MovingSupport.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "shell/PartClocks.h"
#include "shell/TypeDimensionCache.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

Vector3 scaled(const Vector3& v, const Vector3& scale)
{
    return Vector3(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

} // namespace

void GameViewWorld::refreshCamera()
{
    if (CameraController* held = camera())
        held->refresh();
}

float GameViewWorld::holdRadius()
{
    CameraController* held = camera();
    return held ? held->holdRadius : holdRadius_;
}

void GameViewWorld::setHoldRadius(float radius)
{
    if (CameraController* held = camera())
        held->holdRadius = radius;
    else
        holdRadius_ = radius;
}

int GameViewWorld::cameraBlockCount()
{
    CameraController* held = camera();
    return held ? held->blockCount : 0;
}

bool GameViewWorld::avatarHasBody()
{
    return CollisionObject::ofShownItem(avatarItem()) != nullptr;
}

void GameViewWorld::avatarCylinder(float& radius, float& height)
{
    Item* avatar = avatarItem();
    const QOMovementCon* controller = Item::isLive(avatar) ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
    if (controller) {
        controller->getCylinder(radius, height);
        return;
    }
    // A body without its controller: a person's usual cylinder.
    radius = 20.0f;
    height = 80.0f;
}

// The avatar's collision object is the mover: the segment meets everything but the avatar itself
// and passedBy, which is taken out of the test as a non-solid item. The lists are walked along the
// whole segment, which need not start at the avatar.
float GameViewWorld::sweepAvatar(const Vector3& from, const Vector3& to, Item* passedBy, Item*& firstContact)
{
    firstContact = nullptr;
    CollisionObject* body = CollisionObject::ofShownItem(avatarItem());
    if (!body)
        return 1.0f;
    const bool hide = Item::isLive(passedBy) && (passedBy->flags() & Item::flagSolid);
    if (hide)
        passedBy->setFlags(passedBy->flags() & ~Item::flagSolid);
    Vector3 stop;
    const float free = body->sweep(stop, from, to, 0.0f, SweepFlags::NoPruning);
    if (hide)
        passedBy->setFlags(passedBy->flags() | Item::flagSolid);
    if (free < 1.0f)
        firstContact = body->hitItem.get();
    return free;
}

void GameViewWorld::leaveSupport(Item* item)
{
    if (!Item::isLive(item))
        return;
    if (const MovingSupport* support = MovingSupport::findCarrying(item))
        if (Item* platform = support->platformItem())
            MovingSupport::removeRider(platform, item);
}

// The shown model's bounds (scaled), else those of the type's appearance.
void GameViewWorld::modelBounds(Item* item, float& radius, Vector3& centre, Vector3& halfSize)
{
    if (Element* model = Item::isLive(item) && (item->flags() & Item::flagShown) ? item->getElement() : nullptr) {
        const Vector3& scale = model->getScale();
        radius = model->radius;
        centre = scaled(model->centre, scale);
        halfSize = scaled((model->maximum - model->minimum) * 0.5f, scale);
        return;
    }
    const int type = Item::isLive(item) ? item->type() : -1;
    if (type < 0 || type >= TypeDimensionCache::typeCount || TypeDimensionCache::radius(type) <= 0.0f) {
        // No model and no dimensions: a small box around the item's point.
        radius = 0.0f;
        centre = Vector3();
        halfSize = Vector3(5.0f, 5.0f, 5.0f);
        return;
    }
    radius = TypeDimensionCache::radius(type);
    centre = TypeDimensionCache::centre(type);
    halfSize = (TypeDimensionCache::vectorC(type) - TypeDimensionCache::vectorB(type)) * 0.5f;
}

std::uint32_t GameViewWorld::tickCount()
{
    return partclocks::now();
}
