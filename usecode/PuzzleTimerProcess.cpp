/*
 * Runs a timer item's on/off cycle and turns its end points into trigger calls. A start signal
 * creates the process, whose constructor splits the period into two spans; each run adds a clock
 * step and changes phase when a span is used up. The item's flags are the link to the event
 * handlers, which ask for a stop by changing flags and leave the process to end itself on a later
 * run.
 */
#include "usecode/PuzzleTimerProcess.h"

#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>

using namespace savefields;

namespace {

// Zero covers a missing world, a dead item and an unset property, so handlers that stop on zero
// may use the timer afterwards.
std::int32_t configOf(const Item* timer)
{
    const UsecodeWorld* world = usecodeWorld();
    return world && Item::isLive(timer) ? world->getProperty(timer, PuzzleTimerProcess::configProperty) : 0;
}

} // namespace

PuzzleTimerProcess::PuzzleTimerProcess()
{
    setName("PuzzleTimerProcess");
    procType = type;
}

PuzzleTimerProcess::PuzzleTimerProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("PuzzleTimerProcess");
    procType = type;
    config_ = configOf(item.get());
    started_ = 0;
    // Shifted as unsigned, so a period with its top bit set stays positive.
    const std::int32_t period = static_cast<std::int32_t>((static_cast<std::uint32_t>(config_) >> 16) & 0xFFFF);
    onFraction_ = (config_ >> 4) & 15;
    clockMode_ = (config_ >> 8) & 7;
    if (period == 0) {
        fail();
        return;
    }
    elapsed_ = 0;
    // Period 250 with fraction 4 gives 1000 ms on and 1500 ms off. The division comes before the
    // last factor, so the on time is cut to whole 10 ms steps and the off time takes the rest.
    onTime_ = (period * onFraction_ * 10 / 100) * 10;
    offTime_ = period * 10 - onTime_;
    // Starting in the on phase fires nothing by itself; the first trigger comes when that span
    // ends.
    phase_ = onTime_ != 0 ? 1 : 0;
}

// Needs a world, which run has checked. Modes 4 to 7 count at most 1000 ms for one frame.
std::uint32_t PuzzleTimerProcess::clockStep() const
{
    const UsecodeWorld* world = usecodeWorld();
    switch (clockMode_) {
    case 0:
    case 2:
    case 3:
        return world->frameStep();
    case 1:
        return world->unstoppedFrameStep();
    default:
        return std::min<std::uint32_t>(world->unstoppedFrameStep(), 1000);
    }
}

void PuzzleTimerProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* timer = item.get();
    if (!world || !Item::isLive(timer)) {
        fail();
        return;
    }
    // A stop still pending on the item holds a new process here until the flags are cleared, so a
    // quick restart waits for the old cycle to end.
    if (!started_) {
        if (timer->flags() & flagStopping)
            return;
        started_ = 1;
        timer->setFlags(timer->flags() | flagRunning);
    }
    const bool armed = timer->flags() & flagArmed;
    if (!armed && !(config_ & 4))
        timer->setFlags(timer->flags() | flagStopping);
    if (!(timer->flags() & flagStopping) && (timer->flags() & flagRunning)) {
        elapsed_ += static_cast<std::int32_t>(clockStep());
        // When firing is held back the phases still advance, so the cycle keeps its rhythm in
        // silence.
        const bool fires = armed || !(config_ & 8);
        bool firing = false;
        if (phase_ == 0) {
            if (elapsed_ >= offTime_) {
                // Subtracting keeps the overshoot: 1510 ms against a span of 1500 leaves 10 ms for
                // the next one.
                elapsed_ -= offTime_;
                if (fires)
                    fireMechanismTrigger(timer, onTime_ != 0 ? 1 : 0);
                if (onTime_ != 0)
                    phase_ = 1;
                // Set only at the end of the off span, so a timer without repeat passes through
                // its on span first and then ends here.
                firing = true;
            }
        } else if (elapsed_ >= onTime_) {
            elapsed_ -= onTime_;
            if (fires)
                fireMechanismTrigger(timer, 0);
            phase_ = 0;
        }
        if (!firing || (config_ & 1))
            return;
    }
    timer->setFlags(timer->flags() & ~(flagRunning | flagStopping));
    fail();
}

// Clears the flags for an end that did not come through run; otherwise signalTimer would take the
// timer for running and ignore starts.
void PuzzleTimerProcess::terminate()
{
    if (Item* timer = item.get(); Item::isLive(timer))
        timer->setFlags(timer->flags() & ~(flagRunning | flagStopping));
    UsecodeProcess::terminate();
}

int PuzzleTimerProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeInt(file, config_)
        && writeInt(file, offTime_) && writeInt(file, onFraction_) && writeInt(file, clockMode_)
        && writeInt(file, onTime_) && writeInt(file, elapsed_) && writeInt(file, started_) && writeInt(file, phase_)
        && writeReservedWords(file);
    return written ? 1 : 0;
}

// Reads into locals first, so a refused record leaves this class's own fields unchanged. The
// indexes below follow the order in save.
int PuzzleTimerProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::int32_t fields[8] = {};
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion)
        return 0;
    for (std::int32_t& field : fields)
        if (!readInt(file, field))
            return 0;
    if (!skipReservedWords(file))
        return 0;
    config_ = fields[0];
    offTime_ = fields[1];
    onFraction_ = fields[2];
    clockMode_ = fields[3];
    onTime_ = fields[4];
    elapsed_ = fields[5];
    started_ = fields[6];
    phase_ = fields[7];
    return 1;
}

// Handles leaving too: an argument other than 1 disarms the timer, and run then decides whether
// the cycle goes on.
void timerEnteredFastArea(UsecodeArgs* args)
{
    Item* timer = args->item.get();
    if (configOf(timer) == 0)
        return;
    if (args->arg == 1) {
        timer->setFlags(timer->flags() | PuzzleTimerProcess::flagArmed);
        if (!(configOf(timer) & 2)) {
            // The start bit is set in a copy, leaving the caller's arguments as they were.
            UsecodeArgs start = *args;
            start.arg = 0x8000;
            signalTimer(&start);
        }
        return;
    }
    timer->setFlags(timer->flags() & ~PuzzleTimerProcess::flagArmed);
}

// Bit 0x8000 means start, its absence stop. A start while running is ignored, so it does not
// restart the cycle.
void signalTimer(UsecodeArgs* args)
{
    Item* timer = args->item.get();
    if (configOf(timer) == 0)
        return;
    const bool running = timer->flags() & PuzzleTimerProcess::flagRunning;
    if (args->arg & 0x8000) {
        if (!running)
            new PuzzleTimerProcess(*args);
    } else if (running) {
        timer->setFlags((timer->flags() & ~PuzzleTimerProcess::flagRunning) | PuzzleTimerProcess::flagStopping);
    }
}
