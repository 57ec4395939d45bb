/*
 * Adds a sine to each of a view's two fields of view, with its own period, amplitude and phase.
 * run advances the phases by the ticks since the last run and sets base plus sway, so the base
 * values must stay those of the view at rest. Whoever holds a non-null view_ puts the base back
 * when destroyed, which is why a takeover clears the old process's pointer. The static current_
 * names the active process. A saved one goes through makeForLoad, load and postLoad, in that
 * order.
 */
#include "motion/cameras/UnderwaterCamCon.h"

#include <cmath>

#include "motion/cameras/CameraEffectHooks.h"
#include "core/SaveFields.h"
#include "scene/WorldView.h"

using namespace savefields;

namespace underwatercamcon {

constexpr float Version = 1.3f;
constexpr float TwoPi = 6.2831855f;

// Brings a phase into one turn, so it does not grow and lose float precision. fmod keeps the sign,
// hence the added turn: 7.0 becomes about 0.717 and -1.0 about 5.283.
float wrapPhase(float phase)
{
    phase = std::fmod(phase, TwoPi);
    return phase < 0.0f ? phase + TwoPi : phase;
}

} // namespace underwatercamcon

// The rates are derived from the default periods here, so every way of making the process has
// them.
UnderwaterCamCon::UnderwaterCamCon(ForLoad)
{
    procType = ProcType;
    setRunMask(RunMask);
    setName("UnderwaterCamCon");
    computeRates();
}

UnderwaterCamCon* UnderwaterCamCon::makeForLoad()
{
    return new UnderwaterCamCon(ForLoad{});
}

UnderwaterCamCon::UnderwaterCamCon() : UnderwaterCamCon(ForLoad{})
{
    const CameraEffectHooks& hooks = CameraEffectHooks::get();
    if (UnderwaterCamCon* old = current_) {
        view_ = old->view_;
        avatar_ = old->avatar_;
        // Periods, phases and last tick all come along, so the sway goes on without a jump.
        periodA_ = old->periodA_, periodB_ = old->periodB_;
        rateA_ = old->rateA_, rateB_ = old->rateB_;
        amplitudeA_ = old->amplitudeA_, amplitudeB_ = old->amplitudeB_;
        phaseA_ = old->phaseA_, phaseB_ = old->phaseB_;
        baseFovX_ = old->baseFovX_, baseFovY_ = old->baseFovY_;
        noView_ = old->noView_;
        paused_ = old->paused_, pauseTick_ = old->pauseTick_;
        lastTick_ = old->lastTick_;
        current_ = this; // the old one leaves the view as it is
        // Must come before terminate: the destructor restores the fields of view through view_,
        // which would break into the new process's sway.
        old->view_ = nullptr;
        old->terminate();
    } else {
        view_ = hooks.view();
        avatar_ = hooks.avatarHandle();
        lastTick_ = hooks.tick();
        if (view_) {
            baseFovX_ = view_->fovX();
            baseFovY_ = view_->fovY();
        } else {
            noView_ = 1;
        }
    }
    current_ = this;
}

UnderwaterCamCon::~UnderwaterCamCon()
{
    restoreView();
    if (current_ == this)
        current_ = nullptr;
}

void UnderwaterCamCon::restoreView()
{
    if (view_)
        view_->setFieldOfView(baseFovX_, baseFovY_);
}

// Radians per millisecond: a period of 5 s gives 6.2831855 / 5000, about 0.00126. A period of 0 or
// less gives a rate of 0, which stops that sine at its phase instead of dividing by zero.
void UnderwaterCamCon::computeRates()
{
    rateA_ = periodA_ > 0.0f ? underwatercamcon::TwoPi / (periodA_ * 1000.0f) : 0.0f;
    rateB_ = periodB_ > 0.0f ? underwatercamcon::TwoPi / (periodB_ * 1000.0f) : 0.0f;
}

// The phase is kept, so the sway changes its pace but not its position.
void UnderwaterCamCon::setPeriodA(float seconds)
{
    periodA_ = seconds;
    computeRates();
}

void UnderwaterCamCon::setPeriodB(float seconds)
{
    periodB_ = seconds;
    computeRates();
}

void UnderwaterCamCon::end()
{
    restoreView();
    // With the pointer cleared, the destructor does not set the view a second time.
    view_ = nullptr;
    terminate();
}

void UnderwaterCamCon::pause()
{
    // A second pause must not move pauseTick_, or the time before it would count as played.
    if (paused_)
        return;
    paused_ = 1;
    pauseTick_ = CameraEffectHooks::get().tick();
}

void UnderwaterCamCon::resume()
{
    ItemProcess::resume();
    if (!paused_)
        return;
    paused_ = 0;
    // Moves the last tick on by the length of the pause. With a last run at 1000, a pause at 1010
    // and a resume at 5000 it becomes 4990, so a run at 5016 counts 26 ms: 10 before the pause and
    // 16 after.
    lastTick_ += CameraEffectHooks::get().tick() - pauseTick_;
}

void UnderwaterCamCon::run()
{
    // Another process has become current without taking over from this one. view_ is cleared so
    // that the destructor leaves the view alone.
    if (current_ != this) {
        if (view_)
            view_->setFieldOfView(60.0f);
        view_ = nullptr;
        terminate();
        return;
    }
    if (paused_ || !avatar_.get())
        return;
    const std::uint32_t now = CameraEffectHooks::get().tick();
    const float dt = static_cast<float>(now - lastTick_);
    lastTick_ = now;
    phaseA_ = underwatercamcon::wrapPhase(phaseA_ + dt * rateA_);
    phaseB_ = underwatercamcon::wrapPhase(phaseB_ + dt * rateB_);
    // Computed from the base each time, so nothing adds up over the frames. With a base of 60 and
    // amplitude 3, the first field of view moves between 57 and 63.
    if (view_)
        view_->setFieldOfView(baseFovX_ + std::sin(phaseA_) * amplitudeA_, baseFovY_ + std::sin(phaseB_) * amplitudeB_);
}

// Stores the base fields of view, not the swayed ones the view has now. The rates are left out
// because load derives them from the periods.
int UnderwaterCamCon::save(std::FILE* file)
{
    const bool ok = writeFloat(file, underwatercamcon::Version) && ItemProcess::save(file) == 1 &&
                    writeWord(file, avatar_.save()) && writeFloat(file, baseFovX_) && writeFloat(file, baseFovY_) &&
                    writeFloat(file, phaseA_) && writeFloat(file, phaseB_) && writeFloat(file, periodA_) &&
                    writeFloat(file, periodB_) && writeFloat(file, amplitudeA_) && writeFloat(file, amplitudeB_) &&
                    writeByte(file, noView_) && writeByte(file, paused_);
    return ok ? 1 : 0;
}

int UnderwaterCamCon::load(std::FILE* file)
{
    float version = 0.0f;
    // The four versions share one layout, so the number is checked but picks no branch.
    if (!readFloat(file, version) || !(version == 1.0f || version == 1.1f || version == 1.2f || version == 1.3f))
        return 0;
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t handle = 0;
    // Eight floats in the order save writes them: two bases, two phases, two periods, two
    // amplitudes.
    float words[8];
    std::uint8_t noView = 0, paused = 0;
    bool ok = readWord(file, handle);
    for (float& word : words)
        ok = ok && readFloat(file, word);
    if (!(ok && readByte(file, noView) && readByte(file, paused)))
        return 0;
    avatar_.load(handle);
    baseFovX_ = words[0], baseFovY_ = words[1], phaseA_ = words[2], phaseB_ = words[3];
    periodA_ = words[4], periodB_ = words[5], amplitudeA_ = words[6], amplitudeB_ = words[7];
    noView_ = noView;
    paused_ = paused;
    computeRates();
    // No tick is saved, so both start at the load. A process saved while paused then counts its
    // pause from here, and resume skips just that time.
    lastTick_ = pauseTick_ = CameraEffectHooks::get().tick();
    return 1;
}

// The view is fetched anew, and noView_ follows it rather than the record. The base fields of view
// stay those loaded and are not read from the view.
void UnderwaterCamCon::postLoad()
{
    view_ = CameraEffectHooks::get().view();
    noView_ = view_ ? 0 : 1;
    current_ = this;
}
