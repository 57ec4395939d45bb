/*
 * Moves a gate item up or down in timed steps and records the outcome in its flags. The stages go
 * from Start through Prepare, with a wait for the opening sound on a full lift, to Move, and the
 * process ends itself when no steps are left. The item's flagMoving is shared between processes on
 * the same gate: setup clears it, prepare sets it, and a process past Prepare that finds it clear
 * stops.
 */
#include "usecode/AnimatePortcullisProcess.h"

#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace savefields;

namespace {
constexpr float rise = 3.2f;
// The inverse of rise: 1 / 3.2. The two must change together.
constexpr float stepsPerUnit = 0.3125f;
} // namespace

AnimatePortcullisProcess::AnimatePortcullisProcess()
{
    setName("AnimatePortcullisProcess");
    procType = type;
}

AnimatePortcullisProcess::AnimatePortcullisProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("AnimatePortcullisProcess");
    procType = type;
    setup();
}

void AnimatePortcullisProcess::setup()
{
    stage_ = Start;
    if (Item* gate = item.get(); Item::isLive(gate))
        gate->setFlags(gate->flags() & ~flagMoving);
}

// Needs a world and a live gate, both checked by run. It settles the direction, then the step
// count, before any movement.
void AnimatePortcullisProcess::prepare(Item* gate)
{
    UsecodeWorld* world = usecodeWorld();
    elapsed_ = 0;
    // Speeds 0 to 3 give intervals of 100, 50, 33 and 25 ms.
    stepInterval_ = static_cast<std::uint32_t>(100 / (((arg >> 1) & 3) + 1));
    const bool open = (gate->flags() & flagOpen) != 0;
    // A toggle is turned into a plain direction once, so closing() stays the same for the rest of
    // the process. With arg 0x13 and an open gate, arg becomes 0x03: close at the same speed.
    if (arg & 0x10)
        arg = (arg & ~0x11) | (open ? 1 : 0);
    stepsLeft_ = fullSteps;
    offset_ = 0.0f;
    baseHeight_ = world->getProperty(gate, closedHeightProperty);
    const std::int32_t h = std::clamp<std::int32_t>(world->position(gate).z, baseHeight_, baseHeight_ + 125);
    if (closing()) {
        if (!open) {
            fail();
            return;
        }
        stepsLeft_ = static_cast<std::int32_t>(static_cast<float>(h - baseHeight_) * stepsPerUnit);
        step_ = -rise;
        // offset_ runs down from zero while closing, so its base is the height the gate has now.
        baseHeight_ = h;
    } else {
        if (open) {
            fail();
            return;
        }
        // From the closed height this is 125 * 0.3125 = 39.06, cut to 39, which equals fullSteps
        // and selects the "Open" sound below.
        stepsLeft_ = static_cast<std::int32_t>(static_cast<float>(baseHeight_ - h + 125) * stepsPerUnit);
        step_ = rise;
    }
    gate->setFlags(gate->flags() | flagMoving);
    if (!closing() && stepsLeft_ == fullSteps) {
        gate->playSound("Open", nullptr, 0);
        stage_ = WaitForSound;
    } else {
        gate->playSound("Transition", nullptr, 1);
        stage_ = Move;
    }
}

void AnimatePortcullisProcess::moveSteps(Item* gate)
{
    UsecodeWorld* world = usecodeWorld();
    elapsed_ += world->frameStep();
    // One long frame may take several steps: 120 ms at an interval of 50 makes two and carries 20
    // ms over. An interval of zero would never use up the elapsed time.
    while (elapsed_ >= stepInterval_ && stepInterval_ > 0) {
        elapsed_ -= stepInterval_;
        if (stepsLeft_ > 0) {
            --stepsLeft_;
            offset_ += step_;
            WorldPoint at = world->position(gate);
            // The fraction is dropped from the running sum and not from each step, so it does not
            // build up: 39 steps give 124.8, placed as 124, where whole steps of 3 would give 117.
            at.z = static_cast<std::int16_t>(baseHeight_ + static_cast<std::int32_t>(std::trunc(offset_)));
            world->place(gate, at, world->orientation(gate), false);
        }
        // Also reached with no steps to begin with; such a process finishes after its first
        // interval without moving the gate.
        if (stepsLeft_ == 0) {
            if (closing()) {
                gate->playSound("Close", nullptr, 0);
                gate->setFlags(gate->flags() & ~flagOpen);
            } else {
                gate->stopSound();
                gate->setFlags(gate->flags() | flagOpen);
            }
            gate->setFlags(gate->flags() & ~flagMoving);
            fail();
            return;
        }
    }
}

void AnimatePortcullisProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* gate = item.get();
    if (!world || !Item::isLive(gate)) {
        fail();
        return;
    }
    // An interrupted gate keeps its height but takes the open flag of the direction it was heading
    // in, so a following toggle reverses it.
    if ((stage_ == WaitForSound || stage_ == Move)
        && (!world->isShown(gate) || (gate->flags() & flagMoving) == 0)) {
        gate->stopSound();
        if (closing())
            gate->setFlags(gate->flags() & ~flagOpen);
        else
            gate->setFlags(gate->flags() | flagOpen);
        fail();
        return;
    }
    switch (stage_) {
    case Start:
        // This run passes with flagMoving still clear, which lets an older process on the gate
        // notice, set flagOpen and end before prepare reads that flag.
        stage_ = Prepare;
        break;
    case Prepare:
        prepare(gate);
        break;
    case WaitForSound:
        if (gate->isSoundPlaying(true))
            break;
        gate->playSound("Transition", nullptr, 1);
        stage_ = Move;
        break;
    default:
        moveSteps(gate);
        break;
    }
}

int AnimatePortcullisProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeWord(file, elapsed_)
        && writeWord(file, stepInterval_) && writeFloat(file, step_) && writeInt(file, stepsLeft_)
        && writeFloat(file, offset_) && writeInt(file, baseHeight_) && writeWord(file, reserved_)
        && writeInt(file, stage_);
    return written && writeReservedWords(file) ? 1 : 0;
}

int AnimatePortcullisProcess::load(std::FILE* file)
{
    // The portcullis must be a row of the loaded table.
    if (UsecodeProcess::load(file) != 1 || item.isNull())
        return 0;
    std::uint32_t version = 0;
    std::uint32_t elapsed = 0;
    std::uint32_t interval = 0;
    float step = 0.0f;
    std::int32_t stepsLeft = 0;
    float offset = 0.0f;
    std::int32_t base = 0;
    std::uint32_t reserved = 0;
    std::int32_t stage = 0;
    // The finite checks are needed besides the range checks further down, because a NaN compares
    // false and would pass them.
    if (!readWord(file, version) || version != recordVersion || !readWord(file, elapsed) || !readWord(file, interval)
        || !readFloat(file, step) || !readInt(file, stepsLeft) || !readFloat(file, offset) || !readInt(file, base)
        || !readWord(file, reserved) || !readInt(file, stage) || !std::isfinite(step) || !std::isfinite(offset)
        || stage < Start || stage > Move)
        return 0;
    if (!skipReservedWords(file))
        return 0;
    // The values prepare and moveSteps leave: a step count outside the lift, or an interval of
    // none, would keep the step loop going for ever; an offset beyond the lift or a height beyond
    // the world would not fit the item's height.
    if (stepsLeft < 0 || stepsLeft > fullSteps || interval == 0 || interval > 100 || std::fabs(step) > rise
        || std::fabs(offset) > openRise + rise || base < INT16_MIN || base > INT16_MAX)
        return 0;
    elapsed_ = elapsed;
    stepInterval_ = interval;
    step_ = step;
    stepsLeft_ = stepsLeft;
    offset_ = offset;
    baseHeight_ = base;
    reserved_ = reserved;
    stage_ = stage;
    return 1;
}
