/*
 * Makes an item's model hover around the position the item had when the process was made. The
 * fast-area handler starts the process; from then on run advances phase and angle by the frame
 * step and sets the model's place from base_. Direction and stopping are read from the item's
 * flags in each run, so changing a flag takes effect while the process is alive. Phase, angle and
 * base are saved, the direction is not, as it stays with the item.
 */
#include "usecode/FloatingItemProcess.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>
#include <numbers>

using namespace savefields;

namespace {
constexpr float cycleMs = 3000.0f;
constexpr float radiansPerMs = 0.0005f;
constexpr int reservedWords = 4;
} // namespace

FloatingItemProcess::FloatingItemProcess()
{
    setName("FloatingItemProcess");
    procType = type;
}

FloatingItemProcess::FloatingItemProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("FloatingItemProcess");
    procType = type;
    const UsecodeWorld* world = usecodeWorld();
    if (world && Item::isLive(item.get()))
        base_ = world->position(item.get());
    // Here the phase is in whole milliseconds over the full cycle, so items start at different
    // heights of their bob.
    phase_ = static_cast<float>(randomBelow(3000));
    angle_ = static_cast<float>(randomBelow(2000)) * radiansPerMs;
}

void FloatingItemProcess::run()
{
    Item* floating = item.get();
    const UsecodeWorld* world = usecodeWorld();
    // The stop flag ends the process instead of pausing it; clearing the flag later does not bring
    // this process back.
    if (!world || !world->isShown(floating) || (floating->flags() & flagStopped)) {
        fail();
        return;
    }
    const float ms = static_cast<float>(world->frameStep());
    phase_ += ms;
    while (phase_ > cycleMs)
        phase_ -= cycleMs;
    float t = phase_ / cycleMs;
    const bool backwards = (floating->flags() & flagBackwards) != 0;
    // A step of 20 ms turns the angle by 0.01 radians, so a full circle takes about 12.6 seconds,
    // while the bob repeats every 3.
    angle_ += backwards ? -radiansPerMs * ms : radiansPerMs * ms;
    // Turning t round flips the sign of the bob: phase 750 gives +0.5 forwards and -0.5 backwards.
    if (backwards)
        t = 1.0f - t;
    if (Element* model = world->element(floating))
        model->setPosition(Vector3::fromPosition(base_)
                           + Vector3(-std::sin(angle_), std::cos(angle_),
                                     0.5f * std::sin(2.0f * std::numbers::pi_v<float> * t)));
}

int FloatingItemProcess::save(std::FILE* file)
{
    // The height takes 16 bits, so a zero short follows to fill the word; load reads it and
    // ignores it.
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion)
        && writeInt(file, base_.x) && writeInt(file, base_.y) && writeShort(file, base_.z) && writeShort(file, 0)
        && writeFloat(file, phase_) && writeFloat(file, angle_) && writeReservedWords(file, reservedWords);
    return written ? 1 : 0;
}

int FloatingItemProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t z = 0;
    std::int16_t padding = 0;
    float phase = 0.0f;
    float angle = 0.0f;
    if (!readWord(file, version) || version != ownVersion || !readInt(file, x) || !readInt(file, y)
        || !readShort(file, z) || !readShort(file, padding) || !readFloat(file, phase) || !readFloat(file, angle)
        || !skipReservedWords(file, reservedWords))
        return 0;
    // A phase outside its cycle would keep the step loop of run going for ever.
    if (!std::isfinite(phase) || phase < 0.0f || phase > cycleMs || !std::isfinite(angle))
        return 0;
    // Reached only when the whole layer has been read and checked, so a failed load does not leave
    // half a motion here.
    base_ = WorldPoint(x, y, z);
    phase_ = phase;
    angle_ = angle;
    return 1;
}

// Any other arg starts nothing, and an item already hovering is not looked for.
void floatingItemFastArea(UsecodeArgs* args)
{
    if (args->arg == 1)
        new FloatingItemProcess(*args);
}
