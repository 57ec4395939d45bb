/*
 * Runs a platform that either carries riders along a leg or sways on its own clock while empty.
 * Boarding and leaving only set a target, a leg time and the moment of leaving; update, called
 * once a frame, does the moving. The resting position advances towards the target in both states,
 * and the sway is laid over it without being stored back into it. The whole state, a half-finished
 * leg included, goes through save and load in one fixed field order.
 */
#include "motion/supports/FloatingPlatform.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "motion/supports/WaypointPath.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/Type.h"

#include <array>
#include <cmath>

namespace floatingplatform {

constexpr float twoPi = 6.2831853f;

bool writePoint(const WorldPoint& p, std::FILE* f)
{
    return SaveStream::writeI32(p.x, f) && SaveStream::writeI32(p.y, f) && SaveStream::writeI32(p.z, f);
}

bool readPoint(WorldPoint& p, std::FILE* f)
{
    // The file holds z as 32 bits while the point keeps 16, so it is read into a local and
    // narrowed.
    std::int32_t z = 0;
    const bool ok = SaveStream::readI32(p.x, f) && SaveStream::readI32(p.y, f) && SaveStream::readI32(z, f);
    p.z = static_cast<std::int16_t>(z);
    return ok;
}

int baseTypeOf(const Item* item)
{
    const Type* type = Type::get(item->type());
    return type ? type->baseType : -1;
}

} // namespace floatingplatform

FloatingPlatform::FloatingPlatform() : MovingSupport(typeNumber) {}

FloatingPlatform::FloatingPlatform(Item* platform) : MovingSupport(platform)
{
    type_ = typeNumber;
    time = ownClockStart(static_cast<float>(randomBelow(10000)) * static_cast<float>(randomBelow(1000)) / 1000.0f);
    if (platform->flags() & flagSharePhase)
        for (MovingSupport* other : all()) {
            // The base constructor has already put this platform in the list, so the search has to
            // skip it. Copying the clock makes platforms with equal frequencies sway in step.
            Item* item = other->platform().get();
            auto* floating = dynamic_cast<FloatingPlatform*>(other);
            if (other != this && floating && Item::isLive(item) &&
                floatingplatform::baseTypeOf(item) == floatingplatform::baseTypeOf(platform)) {
                time = floating->time;
                break;
            }
        }
    baseOrientation = orientation = platform->getOrientation();
    home = position = target = platform->getWorldPosition();
}

void FloatingPlatform::registerLoader()
{
    registerType(typeNumber, [] { return std::unique_ptr<MovingSupport>(new FloatingPlatform()); });
}

// Starts from wherever the platform is now and drops the fraction left from the previous leg. The
// leg time must stay above zero because update divides by it.
void FloatingPlatform::startLeg(const WorldPoint& to, float milliseconds)
{
    target = to;
    remainder = Vector3();
    // A marker at the platform's own height still takes a moment.
    legTime = std::fmax(milliseconds, minimumLegTime);
}

void FloatingPlatform::riderAdded(Item* /*rider*/, bool first)
{
    Item* item = platform_.get();
    if (!first || !Item::isLive(item))
        return;
    if (item->flags() & flagDips) {
        // Measured from home and not from the current position, so boarding again on the way back
        // does not sink it deeper: home at 100 always gives 84.
        startLeg(WorldPoint(home.x, home.y, static_cast<std::int16_t>(home.z - 16)), 750.0f);
    } else if (item->flags() & flagLift) {
        std::array<Item*, 64> found{};
        const int count = collectItemsWithTag(found.data(), static_cast<int>(found.size()), item->getWorldPosition(),
                                              128, item->tag());
        for (int i = 0; i < count; ++i) {
            Item* marker = found[static_cast<std::size_t>(i)];
            if (marker->type() != WaypointPath::markerType)
                continue;
            const WorldPoint to = marker->getWorldPosition();
            // Takes 750 ms per 16 units of height, so a marker 64 units higher gives 3000 ms;
            // sideways distance does not count.
            startLeg(to, std::fabs(static_cast<float>(to.z - position.z)) / 16.0f * 750.0f);
            break;
        }
    }
}

void FloatingPlatform::riderRemoved(Item* /*rider*/, bool empty)
{
    if (!empty)
        return;
    startLeg(home, 1000.0f);
    // The sway's strength is worked out from this moment, so bobbing starts again from nothing.
    emptySince = time;
}

void FloatingPlatform::update(float frameMilliseconds)
{
    Item* item = platform_.get();
    if (!Item::isLive(item))
        return;
    // Each frame covers the leg time's share of what is left, so the platform eases into the target
    // and stops there.
    const Vector3 left(static_cast<float>(target.x - position.x), static_cast<float>(target.y - position.y),
                       static_cast<float>(target.z - position.z));
    const WorldPoint before = position;
    if (position.x != target.x || position.y != target.y || position.z != target.z) {
        // With 16 units left, a 750 ms leg and 75 ms frames, the first step is 1.6: the platform
        // moves 1 and keeps 0.6. The next adds 1.5 and moves 2. Without the remainder it would
        // stall once a frame's share fell below one unit.
        remainder = remainder + left * (frameMilliseconds / legTime);
        const Vector3 whole(std::trunc(remainder.x), std::trunc(remainder.y), std::trunc(remainder.z));
        remainder = remainder - whole;
        auto advance = [](std::int32_t from, std::int32_t to, float by) {
            const std::int32_t next = from + static_cast<std::int32_t>(by);
            // The product turns zero or negative once the step reaches or passes the target, so
            // from 10 towards 16 a step of 8 gives 16, not 18.
            return (to - from) * (to - next) <= 0 ? to : next;
        };
        position.x = advance(position.x, target.x, whole.x);
        position.y = advance(position.y, target.y, whole.y);
        position.z = static_cast<std::int16_t>(advance(position.z, target.z, whole.z));
    }
    const bool changed = position.x != before.x || position.y != before.y || position.z != before.z;
    // A ridden platform stays level and its clock stands still; returning here keeps the sway and
    // the clock's advance for empty platforms.
    if (!riders_.empty()) {
        if (changed)
            moveToForced(position, orientation);
        return;
    }
    // The time since the last rider left runs on across the clock's wrap: the wrap takes the clock's
    // length off the moment it left as well (a moment a whole clock back is as good as any older
    // one). A record saved with the moment ahead of the clock left it before the wrap.
    float s = time - emptySince;
    if (s < 0.0f)
        s += clockLength;
    // The strength is 0 at the moment of leaving, about 0.39 after 0.4 seconds and full from 0.8
    // seconds on.
    const float strength = s >= 0.8f ? 1.0f : 1.0f - std::exp(-1.25f * s);
    time += frameMilliseconds / 1000.0f;
    // If the last rider left at 9999.5 and the clock reaches 10000.25, they become -0.5 and 0.25,
    // still 0.75 seconds apart.
    if (time >= clockLength) {
        time = std::fmod(time, clockLength);
        emptySince = std::fmax(emptySince - clockLength, -clockLength);
    }
    // By default heave and pitch run at 0.9 * 0.2 = 0.18 cycles a second and roll at 0.2. That
    // makes 1800 and 2000 whole cycles in the clock's 10000 seconds, so the sway does not jump at
    // the wrap; other factors need whole counts too.
    heave = std::sin(floatingplatform::twoPi * heaveFactor * baseFrequency * time) * 8.0f * strength;
    roll = std::sin(floatingplatform::twoPi * rollFactor * baseFrequency * time) * 0.10471976f * strength;
    pitch = std::cos(floatingplatform::twoPi * pitchFactor * baseFrequency * time) * 0.0593412f * strength;
    const Quaternion sway = Quaternion::product(Quaternion::fromAxisLetter('y', pitch), Quaternion::fromAxisLetter('x', roll));
    const WorldPoint at(position.x, position.y, static_cast<std::int16_t>(position.z + static_cast<int>(heave)));
    platform_.place(at, Quaternion::product(orientation, sway), false);
}

bool FloatingPlatform::save(std::FILE* f)
{
    return MovingSupport::save(f) && SaveStream::writeF32(time, f) && SaveStream::writeF32(emptySince, f) &&
           SaveStream::writeF32(baseFrequency, f) && SaveStream::writeF32(heaveFactor, f) &&
           SaveStream::writeF32(rollFactor, f) && SaveStream::writeF32(pitchFactor, f) &&
           SaveStream::writeF32(heave, f) && SaveStream::writeF32(roll, f) && SaveStream::writeF32(pitch, f) &&
           savefields::writeQuaternionWxyz(f, baseOrientation) && floatingplatform::writePoint(home, f) &&
           savefields::writeQuaternionWxyz(f, orientation) && floatingplatform::writePoint(position, f) &&
           floatingplatform::writePoint(target, f) && savefields::writeVector(f, remainder) &&
           SaveStream::writeF32(legTime, f) && savefields::writeZeros(f, 4);
}

bool FloatingPlatform::load(std::FILE* f)
{
    const bool ok = MovingSupport::load(f) && SaveStream::readF32(time, f) && SaveStream::readF32(emptySince, f) &&
                    SaveStream::readF32(baseFrequency, f) && SaveStream::readF32(heaveFactor, f) &&
                    SaveStream::readF32(rollFactor, f) && SaveStream::readF32(pitchFactor, f) &&
                    SaveStream::readF32(heave, f) && SaveStream::readF32(roll, f) && SaveStream::readF32(pitch, f) &&
                    savefields::readQuaternionWxyz(f, baseOrientation) && floatingplatform::readPoint(home, f) &&
                    savefields::readQuaternionWxyz(f, orientation) && floatingplatform::readPoint(position, f) &&
                    floatingplatform::readPoint(target, f) && savefields::readVector(f, remainder) &&
                    SaveStream::readF32(legTime, f) && savefields::skipWords(f, 4);
    // Keeps the divisor in update above zero whatever the record held; fmax also replaces a NaN
    // with the minimum.
    legTime = std::fmax(legTime, minimumLegTime);
    return ok;
}
