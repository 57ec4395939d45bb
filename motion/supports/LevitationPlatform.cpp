/*
 * Raises a platform and its riders at a steady rate up to a height measured once, in the
 * constructor, by sweeping the rider's collision object upwards. Each update moves by whole units
 * and carries the fraction over. A frame that is still below that height and finds no riders
 * deletes the support and then its item.
 */
#include "motion/supports/LevitationPlatform.h"

#include "motion/collision/CollisionObject.h"
#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

LevitationPlatform::LevitationPlatform() : MovingSupport(typeNumber) {}

LevitationPlatform::LevitationPlatform(Item* platform, Item* caster) : MovingSupport(platform)
{
    type_ = typeNumber;
    // Works inside the constructor because the base has already listed this support, which is how
    // addRider finds it. A refused caster leaves riders_ empty and the target at full reach.
    addRider(platform, caster);
    const WorldPoint at = platform->getWorldPosition();
    target = Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z) + reach);
    for (const SupportRider& rider : riders_) {
        Item* item = rider.item.get();
        if (!Item::isLive(item) || item->type() >= firstItemType)
            continue;
        Element* model = modelOf(item);
        CollisionObject* object = collisionOf(item);
        if (!model || !object)
            break;
        const float height = model->maximum.z - model->minimum.z;
        const WorldPoint p = item->getWorldPosition();
        const Vector3 from(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z) + height + 64.0f);
        Vector3 stop = from + Vector3(0.0f, 0.0f, reach);
        object->sweep(stop, from, from + Vector3(0.0f, 0.0f, reach), 0.0f, 0);
        // Turns the stop back into a platform height: a rider 120 tall stopped at 1000 gives 1000
        // - 125 = 875.
        target.z = stop.z - (height + 5.0f);
        break;
    }
}

void LevitationPlatform::registerLoader()
{
    registerType(typeNumber, [] { return std::unique_ptr<MovingSupport>(new LevitationPlatform()); });
}

void LevitationPlatform::update(float frameMilliseconds)
{
    Item* item = platform_.get();
    if (!Item::isLive(item))
        return;
    const WorldPoint at = item->getWorldPosition();
    // The rise of a short frame is less than a unit: the part the whole height cannot take is
    // carried to the next frame, so that the lift keeps its rate however short the frames are.
    const float height = static_cast<float>(at.z) + carried_ + frameMilliseconds * speed * 0.064f;
    if (height > target.z)
        return;
    if (!riders_.empty()) {
        const float whole = std::floor(height);
        // At the default speed a 16 ms frame adds 0.512: the first moves nothing, the second
        // reaches 1.024 and moves 1. The fraction changes only after a successful move.
        if (moveToForced(WorldPoint(at.x, at.y, static_cast<std::int16_t>(whole)), item->getOrientation()))
            carried_ = height - whole;
        return;
    }
    // The handle is copied first because platform_ dies with this object; no member may be touched
    // after the delete.
    ItemHandle platform = platform_;
    delete this;
    platform.destroy();
}

bool LevitationPlatform::save(std::FILE* f)
{
    // The carried fraction takes the first reserved word: a record from before it reads as none.
    return MovingSupport::save(f) && savefields::writeVector(f, target) && SaveStream::writeF32(speed, f) &&
           SaveStream::writeF32(carried_, f) && savefields::writeZeros(f, 3);
}

bool LevitationPlatform::load(std::FILE* f)
{
    // A NaN target would never compare as passed and the rise would not end, so such a record
    // fails to load.
    return MovingSupport::load(f) && savefields::readVector(f, target) && SaveStream::readF32(speed, f) &&
           SaveStream::readF32(carried_, f) && savefields::skipWords(f, 3) && std::isfinite(target.z) &&
           std::isfinite(speed) && carried_ >= 0.0f && carried_ < 1.0f;
}
