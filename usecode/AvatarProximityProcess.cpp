/*
 * Fires a sensor's triggers as the avatar enters an inner circle or leaves an outer one, height
 * included. setup reads the radii and options from the sensor's property, run deals with arming
 * and sleeping, and check compares the distance with the radii. What has already been reported is
 * remembered in flags on the sensor item itself, which is why setup and terminate clear them.
 * triggerAvatarProximity sets the inside and outside flags together, and run takes that pair as a
 * request to switch between armed and unarmed.
 */
#include "usecode/AvatarProximityProcess.h"

#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

constexpr float levelBand = 100.0f;
constexpr float sleepFloor = 40000.0f;
constexpr std::uint32_t longestSleep = 2000;

// True only when all the given bits are set, which run relies on to recognise a request.
bool has(const Item* item, std::uint32_t bits)
{
    return (item->flags() & bits) == bits;
}

void set(Item* item, std::uint32_t bits)
{
    item->setFlags(item->flags() | bits);
}

void clear(Item* item, std::uint32_t bits)
{
    item->setFlags(item->flags() & ~bits);
}

} // namespace

AvatarProximityProcess::AvatarProximityProcess()
{
    setName("AvatarProximityProcess");
    procType = type;
}

AvatarProximityProcess::AvatarProximityProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("AvatarProximityProcess");
    procType = type;
    setup();
}

// The height decides only the return value, never d2. Without an avatar the distance is 0 but the
// result is false, so callers treat it as off the level and not as inside.
bool AvatarProximityProcess::measure(float& d2) const
{
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    if (!avatar) {
        d2 = 0.0f;
        return false;
    }
    const Vector3 at = Vector3::fromPosition(world->position(avatar));
    const float dx = at.x - sensorPosition_.x;
    const float dy = at.y - sensorPosition_.y;
    const float dz = at.z - sensorPosition_.z;
    d2 = dx * dx + dy * dy;
    return dz <= levelBand && dz >= -levelBand;
}

void AvatarProximityProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* sensor = item.get();
    if (!world || !Item::isLive(sensor)) {
        fail();
        return;
    }
    sleepTime_ = 0;
    clear(sensor, stateFlags);
    // For example, 0x01001040 means inner radius 64, outer radius 256 and armed from the start.
    const std::int32_t p = world->getProperty(sensor, 61);
    const float inner = static_cast<float>(p & 0xFFF);
    const float outer = static_cast<float>((p >> 16) & 0xFFF);
    innerSquared_ = inner * inner;
    outerSquared_ = outer * outer;
    // Hysteresis needs both radii; if either is 0 the option is ignored.
    hysteresis_ = (p & 0x2000) && innerSquared_ != 0.0f && outerSquared_ != 0.0f ? 1 : 0;
    sensorPosition_ = Vector3::fromPosition(world->position(sensor));
    cellX_ = static_cast<std::int32_t>(sensorPosition_.x);
    cellY_ = static_cast<std::int32_t>(sensorPosition_.y);
    // An unarmed sensor keeps its flags clear and waits for a request in run.
    if (!(p & 0x1000)) {
        armed_ = 0;
        return;
    }
    armed_ = 1;
    float d2 = 0.0f;
    // The starting state is recorded without firing, so an avatar already inside does not set off
    // trigger 0 at the next check.
    const bool level = measure(d2);
    if (d2 < innerSquared_ && level)
        set(sensor, flagInside);
    if ((outerSquared_ != 0.0f && d2 > outerSquared_) || !level)
        set(sensor, flagOutside);
    if (p & 0x4000) {
        if (has(sensor, flagInside))
            fireMechanismTrigger(sensor, 0);
        if (has(sensor, flagOutside))
            fireMechanismTrigger(sensor, 1);
    }
}

void AvatarProximityProcess::check(Item* sensor)
{
    UsecodeWorld* world = usecodeWorld();
    // The position is read afresh, so a sensor that moves is measured, and its cell tested, where
    // it now stands.
    sensorPosition_ = Vector3::fromPosition(world->position(sensor));
    cellX_ = static_cast<std::int32_t>(sensorPosition_.x);
    cellY_ = static_cast<std::int32_t>(sensorPosition_.y);
    float d2 = 0.0f;
    const bool level = measure(d2);
    const bool inside = d2 < innerSquared_ && level;
    // Between the two radii neither inside nor beyond holds. With no outer radius, only leaving
    // the level counts as beyond.
    const bool beyond = (outerSquared_ != 0.0f && d2 > outerSquared_) || !level;
    float h = 0.0f;
    // Without hysteresis, stepping back between the radii already clears the inside flag, so
    // coming in again fires trigger 0 anew. Trigger 1 fires again only after the avatar has been
    // inside.
    if (!hysteresis_) {
        if (inside) {
            clear(sensor, flagOutside);
            if (!has(sensor, flagInside)) {
                set(sensor, flagInside);
                fireMechanismTrigger(sensor, 0);
            }
            h = innerSquared_ - d2;
        } else {
            clear(sensor, flagInside);
            if (beyond) {
                if (!has(sensor, flagOutside)) {
                    set(sensor, flagOutside);
                    fireMechanismTrigger(sensor, 1);
                }
                h = d2 - outerSquared_;
            }
        }
    } else if (inside) {
        set(sensor, flagBeenInside);
        // With hysteresis, each trigger needs a visit to the other side first. With radii 64 and
        // 256, going from 300 to 50 fires trigger 0; then 100 and back to 50 fires nothing, and
        // going out to 300 fires trigger 1.
        if (!has(sensor, flagInside) && has(sensor, flagBeenOutside)) {
            set(sensor, flagInside);
            // The flags are settled before the trigger fires, so whatever it starts sees the new
            // state.
            clear(sensor, flagBeenOutside);
            fireMechanismTrigger(sensor, 0);
        }
        h = innerSquared_ - d2;
    } else {
        clear(sensor, flagInside);
        if (beyond) {
            set(sensor, flagBeenOutside);
            if (!has(sensor, flagOutside) && has(sensor, flagBeenInside)) {
                set(sensor, flagOutside);
                clear(sensor, flagBeenInside);
                fireMechanismTrigger(sensor, 1);
            }
            // Avatars off the level but inside the outer radius give a negative h here, and so no
            // sleep.
            h = d2 - outerSquared_;
        } else {
            clear(sensor, flagOutside);
        }
    }
    // h is a difference of squares, and a thousandth of it becomes milliseconds. With outer radius
    // 256 and the avatar 1000 away, 1000000 - 65536 gives 934 ms; the longest sleep is 2000 ms.
    if (h > sleepFloor)
        sleepTime_ = std::min<std::uint32_t>(static_cast<std::uint32_t>(h * 0.001f), longestSleep);
}

void AvatarProximityProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* sensor = item.get();
    // The process also ends once the sensor's cell is no longer loaded.
    if (!world || !Item::isLive(sensor) || !world->isLoadedCell(cellX_, cellY_)) {
        fail();
        return;
    }
    const bool request = has(sensor, flagInside | flagOutside);
    if (!armed_) {
        if (!request)
            return;
        // Arming clears the pair and goes straight on to the sleep test and check, so a trigger
        // can fire in the same run.
        armed_ = 1;
        clear(sensor, flagInside | flagOutside);
    } else if (request) {
        // Clearing the pair keeps the same request from being taken again at the next run.
        clear(sensor, flagInside | flagOutside);
        armed_ = 0;
        return;
    }
    const std::uint32_t step = world->frameStep();
    // Sleep is paid off in frame steps, and the check runs in the frame that would use up the
    // rest.
    if (sleepTime_ > step) {
        sleepTime_ -= step;
        return;
    }
    sleepTime_ = 0;
    check(sensor);
}

void AvatarProximityProcess::terminate()
{
    if (Item* sensor = item.get(); Item::isLive(sensor))
        clear(sensor, stateFlags);
    UsecodeProcess::terminate();
}

int AvatarProximityProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion)
        && writeFloat(file, innerSquared_) && writeFloat(file, outerSquared_) && writeWord(file, hysteresis_)
        && writeFloat(file, sensorPosition_.x) && writeFloat(file, sensorPosition_.y)
        && writeFloat(file, sensorPosition_.z) && writeInt(file, cellX_) && writeInt(file, cellY_)
        && writeWord(file, sleepTime_) && writeWord(file, armed_) && writeReservedWords(file);
    return written ? 1 : 0;
}

int AvatarProximityProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    float inner = 0.0f;
    float outer = 0.0f;
    std::uint32_t hysteresis = 0;
    Vector3 at;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::uint32_t sleep = 0;
    std::uint32_t armed = 0;
    // Members are set only after the whole layer has been read and found finite. A radius that is
    // not a number would make each distance comparison with it false.
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readFloat(file, inner) || !readFloat(file, outer) || !readWord(file, hysteresis) || !readFloat(file, at.x)
        || !readFloat(file, at.y) || !readFloat(file, at.z) || !readInt(file, cx) || !readInt(file, cy)
        || !readWord(file, sleep) || !readWord(file, armed) || !skipReservedWords(file) || !std::isfinite(inner)
        || !std::isfinite(outer) || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return 0;
    innerSquared_ = inner;
    outerSquared_ = outer;
    hysteresis_ = hysteresis;
    sensorPosition_ = at;
    cellX_ = cx;
    cellY_ = cy;
    sleepTime_ = sleep;
    armed_ = armed;
    return 1;
}

void startAvatarProximity(UsecodeArgs* args)
{
    // An arg of 0 starts nothing.
    if (args->arg != 0 && Item::isLive(args->item.get()))
        new AvatarProximityProcess(*args);
}

void triggerAvatarProximity(UsecodeArgs* args)
{
    // The change happens at the process's next run, so two requests made before it count as one.
    if (Item* sensor = args->item.get(); Item::isLive(sensor))
        set(sensor, AvatarProximityProcess::flagInside | AvatarProximityProcess::flagOutside);
}
