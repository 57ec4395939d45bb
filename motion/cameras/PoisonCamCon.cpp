/*
 * Drives the two alphas of a screen overlay from elapsed ticks. Two flags steer it: rising_ moves
 * the alphas up, ending_ moves them down to the process's end, and with neither set they hold. run
 * changes the alphas and showAlphas hands them to the overlay. The static current_ marks the
 * process that owns the overlay: the public constructor and postLoad claim it, and the destructor
 * hides the overlay only for its holder. A saved process goes through makeForLoad, load and
 * postLoad, in that order.
 */
#include "motion/cameras/PoisonCamCon.h"

#include <algorithm>

#include "motion/cameras/CameraEffectHooks.h"
#include "core/SaveFields.h"
#include "scene/ScreenOverlay.h"

using namespace savefields;

namespace poisoncamcon {

constexpr float Version = 1.4f;
constexpr float CentreLimit = 32.0f;
constexpr float CornerLimit = 128.0f;

// Null without a view, a hook or an overlay, so each caller tests the result.
ScreenOverlay* tintOverlay(WorldView* view)
{
    const CameraEffectHooks& hooks = CameraEffectHooks::get();
    return view && hooks.overlay ? hooks.overlay(*view, PoisonCamCon::Overlay) : nullptr;
}

} // namespace poisoncamcon

// Sets up identity and run mask without touching current_ or the overlay, so a process made for a
// record disturbs nothing until postLoad.
PoisonCamCon::PoisonCamCon(ForLoad)
{
    procType = ProcType;
    setRunMask(RunMask);
    setName("PoisonCamCon");
}

PoisonCamCon* PoisonCamCon::makeForLoad()
{
    return new PoisonCamCon(ForLoad{});
}

PoisonCamCon::PoisonCamCon() : PoisonCamCon(ForLoad{})
{
    if (PoisonCamCon* old = current_) {
        avatar_ = old->avatar_;
        view_ = old->view_;
        centreAlpha_ = old->centreAlpha_;
        cornerAlpha_ = old->cornerAlpha_;
        // A tint that was fading turns back up from where it stands: taken over at 16 and 64, it
        // needs another 1000 ms to reach 32 and 128. One that was holding goes on holding.
        rising_ = (old->rising_ || old->ending_) ? 1 : 0;
        current_ = this; // the old one's destructor must leave the overlay shown
        old->terminate();
    } else {
        view_ = CameraEffectHooks::get().view();
        rising_ = view_ ? 1 : 0;
        // Without a view there is nothing to tint, so the process starts in its ending state with
        // alphas of 0 and terminates once run gets past the avatar check.
        ending_ = view_ ? 0 : 1;
    }
    current_ = this;
    lastTick_ = CameraEffectHooks::get().tick();
    if (ScreenOverlay* overlay = poisoncamcon::tintOverlay(view_)) {
        overlay->setVisible(true);
        overlay->setUseCentre(true);
        overlay->setColour(TintColour);
        overlay->setCentreColour(TintColour);
        showAlphas();
    }
}

PoisonCamCon::~PoisonCamCon()
{
    if (current_ != this)
        return;
    current_ = nullptr;
    if (ScreenOverlay* overlay = poisoncamcon::tintOverlay(view_))
        overlay->setVisible(false);
}

void PoisonCamCon::showAlphas()
{
    if (ScreenOverlay* overlay = poisoncamcon::tintOverlay(view_)) {
        overlay->setAlpha(static_cast<int>(cornerAlpha_));
        overlay->setCentreAlpha(static_cast<int>(centreAlpha_));
    }
}

void PoisonCamCon::run()
{
    const CameraEffectHooks& hooks = CameraEffectHooks::get();
    const std::uint32_t now = hooks.tick();
    // The share of the two-second fade that has passed: 500 ms gives 0.25, which moves the centre
    // by 8 and the corners by 32.
    const float c = static_cast<float>(now - lastTick_) * 0.0005f;
    lastTick_ = now;
    // The tick was already taken above, so time spent waiting for the avatar does not make the
    // tint jump later.
    if (!avatar_.get()) {
        avatar_ = hooks.avatarHandle();
        return;
    }
    // A missing hook counts as not poisoned. Nothing in run takes ending_ back; a tint in its fade
    // is turned round by a new process taking over.
    if (!ending_ && !(hooks.poisoned && hooks.poisoned())) {
        rising_ = 0;
        ending_ = 1;
    }
    if (rising_) {
        centreAlpha_ = std::min(poisoncamcon::CentreLimit, centreAlpha_ + 32.0f * c);
        cornerAlpha_ = std::min(poisoncamcon::CornerLimit, cornerAlpha_ + 128.0f * c);
        if (centreAlpha_ >= poisoncamcon::CentreLimit && cornerAlpha_ >= poisoncamcon::CornerLimit)
            rising_ = 0;
    } else if (ending_) {
        centreAlpha_ -= 32.0f * c;
        cornerAlpha_ -= 128.0f * c;
        // Both alphas must be down to 1. From 32 and 128 the corners get there last, after about
        // 1984 ms, when the centre is at 0.25.
        if (centreAlpha_ <= 1.0f && cornerAlpha_ <= 1.0f) {
            centreAlpha_ = cornerAlpha_ = 0.0f;
            showAlphas();
            terminate();
            return;
        }
    }
    showAlphas();
}

int PoisonCamCon::save(std::FILE* file)
{
    // Saves the time since the last run, not the tick itself, because a tick count means nothing
    // after a restart of the system.
    const std::uint32_t age = CameraEffectHooks::get().tick() - lastTick_;
    const bool ok = writeFloat(file, poisoncamcon::Version) && ItemProcess::save(file) == 1 &&
                    writeWord(file, avatar_.save()) && writeByte(file, ending_) && writeByte(file, rising_) &&
                    writeInt(file, static_cast<std::int32_t>(age)) && writeFloat(file, centreAlpha_) &&
                    writeFloat(file, cornerAlpha_);
    return ok ? 1 : 0;
}

int PoisonCamCon::load(std::FILE* file)
{
    float version = 0.0f;
    if (!readFloat(file, version) || ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t handle = 0;
    if (!readWord(file, handle))
        return 0;
    // The values are read into locals, so a short record leaves this class's own fields as they
    // were.
    std::uint8_t ending = 0, rising = 0, dropped = 0;
    std::int32_t age = 0;
    float centre = 0.0f, corner = 0.0f;
    bool ok;
    // Older layouts carry no alphas, so those start again from 0, and their age of 0 makes the
    // clock start at the load. Words with no use here are skipped to keep the reading position
    // right.
    if (version == 1.4f) {
        ok = readByte(file, ending) && readByte(file, rising) && readInt(file, age) && readFloat(file, centre) &&
             readFloat(file, corner);
    } else if (version == 1.0f) {
        ok = skipWords(file, 8) && readByte(file, ending);
    } else if (version == 1.1f) {
        ok = skipWords(file, 8) && readByte(file, ending) && readByte(file, rising);
    } else if (version == 1.2f) {
        ok = skipWords(file, 9) && readByte(file, ending) && readByte(file, rising);
    } else if (version == 1.3f) {
        ok = skipWords(file, 9) && readByte(file, ending) && readByte(file, rising) && readByte(file, dropped) &&
             skipWords(file, 1);
    } else {
        return 0;
    }
    if (!ok)
        return 0;
    avatar_.load(handle);
    ending_ = ending;
    rising_ = rising;
    centreAlpha_ = centre;
    cornerAlpha_ = corner;
    // Puts the last run as far back as it was at the save: an age of 40 loaded at tick 9000 gives
    // 8960.
    lastTick_ = CameraEffectHooks::get().tick() - static_cast<std::uint32_t>(age);
    return 1;
}

// The view pointer is not in the record, so it is fetched anew. The overlay is then set up again
// as the constructor does it, this time with the loaded alphas.
void PoisonCamCon::postLoad()
{
    view_ = CameraEffectHooks::get().view();
    current_ = this;
    if (ScreenOverlay* overlay = poisoncamcon::tintOverlay(view_)) {
        overlay->setVisible(true);
        overlay->setUseCentre(true);
        overlay->setColour(TintColour);
        overlay->setCentreColour(TintColour);
        showAlphas();
    }
}
