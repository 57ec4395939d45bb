/*
 * Runs the burning, flaring and day-and-night switching of one light item. The constructor copies
 * the item's burn data and lit state into the process; run then works in half-second steps, writes
 * the remaining time back to the item, and replaces its light and flame size as they change. Other
 * code steers it through flags_, with setLit, clearLit, flare and markByHand. Times are ticks of a
 * replaceable clock, saved as ages so that they still hold when the clock starts elsewhere after
 * loading.
 */
#include "usecode/Torch.h"

#include "core/SaveFields.h"
#include "platform/win/Time.h"
#include "usecode/Flames.h"
#include "usecode/LightSources.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cmath>

using namespace savefields;

namespace torch {

constexpr std::uint32_t runMask = 63;
constexpr float dimSeconds = 15.0f;
// Time of day in seconds: night up to 07:30 and from 16:30.
constexpr std::uint32_t dawnSeconds = 27000;
constexpr std::uint32_t duskSeconds = 59400;
// Divides the world's time of day into seconds: 4050000 / 150 = 27000, which is 07:30.
constexpr std::uint32_t clockUnitsPerSecond = 150;

std::uint32_t systemTicks()
{
    return win::getTickCount();
}

Torch::Clock clockSource = systemTicks;

// A tick as its age now and back; 0 stays 0 (no tick yet). Unsigned, so a wrapped clock is fine.
std::uint32_t ageOf(std::uint32_t tick, std::uint32_t now)
{
    return tick != 0 ? now - tick : 0;
}

} // namespace torch

void Torch::setClock(Clock clock)
{
    torch::clockSource = clock ? clock : torch::systemTicks;
}

std::uint32_t Torch::now()
{
    return torch::clockSource();
}

Torch::Torch()
{
    setName("Torch");
    procType = type;
    setRunMask(torch::runMask);
}

Torch::Torch(Item* light) : item_(light)
{
    setName("Torch");
    procType = type;
    setRunMask(torch::runMask);
    setMapToCurrent();
    addItem(light);
    const LightTypeInfo info = getLightTypeInfo(light);
    burnTime_ = static_cast<std::uint16_t>(info.burnTime & 0xFFFF);
    const std::uint16_t left = getBurnLeft(light);
    burnLeft_ = static_cast<float>(left);
    // An item marked as never burning out overrides the burn time of its type, and run then leaves
    // its count alone.
    if (left == lights::neverBurnsOut)
        burnTime_ = lights::neverBurnsOut;
    if (light->flags() & lights::flagLit)
        flags_ |= flagBurning;
    if (info.nightLight)
        flags_ |= flagNightLight;
}

Torch::~Torch()
{
    item_.release();
}

void Torch::setFlameScale(float scale)
{
    scaleFlames(item_.get(), scale);
}

// Only a higher count is taken over. The item holds whole seconds, so with 14.5 here and 14 there
// the half second is kept, while a refill from 0 to 300 is taken up.
void Torch::setLit()
{
    flags_ |= flagBurning;
    if (const Item* light = item_.get(); Item::isLive(light) && burnTime_ != lights::neverBurnsOut) {
        const std::uint16_t left = getBurnLeft(light);
        if (left != lights::neverBurnsOut && static_cast<float>(left) > burnLeft_)
            burnLeft_ = static_cast<float>(left);
    }
}

void Torch::flare()
{
    Item* light = item_.get();
    flags_ |= flagFlaring;
    flareStart_ = now();
    flareTime_ = flareMs;
    // The old light is removed first, so the brighter one replaces it instead of adding to it.
    removeItemLight(light);
    attachItemLight(light, 2.0f, 0);
    setFlameScale(2.0f);
}

void Torch::run()
{
    const bool burns = (flags_ & flagBurning) && burnTime_ != lights::neverBurnsOut;
    if (!burns && !(flags_ & (flagFlaring | flagNightLight)))
        return;
    Item* light = item_.get();
    if (!Item::isLive(light))
        return;
    const std::uint32_t t = now();
    if (flags_ & flagFlaring) {
        // Burning down and night switching wait until the flare is over. The unsigned difference
        // stays right when the clock wraps.
        if (t - flareStart_ <= flareTime_)
            return;
        flags_ &= ~flagFlaring;
        // A light doused while it flared stays dark.
        if (light->flags() & lights::flagLit) {
            removeItemLight(light);
            attachItemLight(light, 1.0f, 0);
            setFlameScale(1.0f);
        }
    }
    if (t - lastTick_ < stepMs)
        return;
    const bool firstStep = lastTick_ == 0;
    // Set to the present, not moved on by stepMs, so a long gap costs the light one half second
    // and is not made up.
    lastTick_ = t;
    if (burnTime_ != lights::neverBurnsOut) {
        // The fraction stays in burnLeft_ while the item gets whole seconds: 14.5 is stored as 14.
        burnLeft_ -= 0.5f;
        ::setBurnLeft(light, static_cast<std::uint16_t>(static_cast<int>(burnLeft_)));
        if (burnLeft_ <= 0.0f) {
            douseItem(light);
            return;
        }
        if (burnLeft_ < torch::dimSeconds && !(flags_ & flagFlaring)) {
            // Falls evenly from 1 to 0 over the last 15 seconds, so 7.5 seconds left gives half
            // brightness and half flame size.
            const float intensity = burnLeft_ * (1.0f / torch::dimSeconds);
            removeItemLight(light);
            attachItemLight(light, intensity, 0);
            setFlameScale(intensity);
        }
    }
    // Night switching waits for the second step after the process starts.
    if (firstStep)
        return;
    const UsecodeWorld* world = usecodeWorld();
    if ((flags_ & flagNightLight) && !(flags_ & flagByHand) && world) {
        const std::uint32_t seconds = world->timeOfDay() / torch::clockUnitsPerSecond;
        // Both limits count as night. The light is switched only when flagBurning disagrees with
        // the hour, so it is not lit or doused again at every step.
        const bool night = seconds <= torch::dawnSeconds || seconds >= torch::duskSeconds;
        if (night && !(flags_ & flagBurning))
            lightItem(light);
        else if (!night && (flags_ & flagBurning))
            douseItem(light);
    }
}

// burnTime_ passes through a signed short without loss: 40000 is written as -25536, and the cast
// in load gives 40000 back.
int Torch::save(std::FILE* file)
{
    const std::uint32_t t = now();
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, ownVersion) && writeWord(file, item_.save())
        && writeShort(file, static_cast<std::int16_t>(burnTime_)) && writeFloat(file, burnLeft_)
        && writeWord(file, torch::ageOf(lastTick_, t)) && writeWord(file, torch::ageOf(flareStart_, t))
        && writeWord(file, flareTime_) && writeWord(file, flags_);
    return written ? 1 : 0;
}

int Torch::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::int16_t burnTime = 0;
    float burnLeft = 0.0f;
    std::uint32_t words[4] = {};
    if (!readWord(file, version) || version != ownVersion || !readWord(file, row) || !readShort(file, burnTime)
        || !readFloat(file, burnLeft) || !readWord(file, words[0]) || !readWord(file, words[1])
        || !readWord(file, words[2]) || !readWord(file, words[3]))
        return 0;
    // Seconds a light can hold (property 7 is 16 bits); anything else is no burn count.
    if (!std::isfinite(burnLeft) || burnLeft < 0.0f || burnLeft > static_cast<float>(lights::neverBurnsOut))
        return 0;
    // Nothing of this class is changed until every check has passed. An age becomes a tick of the
    // present clock: 300 ms loaded at 5000 gives 4700. The finite test above is needed because NaN
    // would pass both range comparisons.
    const std::uint32_t t = now();
    item_.load(row);
    burnTime_ = static_cast<std::uint16_t>(burnTime);
    burnLeft_ = burnLeft;
    lastTick_ = words[0] != 0 ? t - words[0] : 0;
    flareStart_ = words[1] != 0 ? t - words[1] : 0;
    flareTime_ = words[2];
    flags_ = words[3];
    return 1;
}

void Torch::postLoad()
{
    Item* light = item_.get();
    if (!(flags_ & flagBurning) || !Item::isLive(light))
        return;
    const LightTypeInfo info = getLightTypeInfo(light);
    // Lights with a flame effect are left out, as the nodes are rebuilt only for types that use
    // nodes alone.
    if (info.flameNodes && !info.flameEffect)
        attachFlameNodes(light);
}

// The cast relies on the lookup by type, so no other process class may use this type number.
Torch* findTorch(const Item* item)
{
    return static_cast<Torch*>(findItemProcess(item, Torch::type));
}
