/*
 * Runs the avatar's death as a process that registers itself as the current one, ends a running
 * poison camera, and calls whichever services are installed to lock play and hide the display.
 * Each run takes the frame's time off the wait; at its end the journal is opened and the process
 * ends itself through fail.
 */
#include "npc/AvatarDeathProcess.h"

#include "core/CrashBox.h"
#include "motion/cameras/PoisonCamCon.h"

AvatarDeathProcess::AvatarDeathProcess()
{
    procType = 0;
    setName("AvatarDeathProcess");
    setRunMask(0xFFFFFFFFu);
    current_ = this;
    if (PoisonCamCon* poison = PoisonCamCon::current())
        poison->terminate();
    if (services.setCastLock)
        services.setCastLock(true);
    if (services.disableGameView)
        services.disableGameView();
    if (services.hideHud)
        services.hideHud();
    timeLeft_ = WaitMs;
}

AvatarDeathProcess::~AvatarDeathProcess()
{
    if (current_ == this)
        current_ = nullptr;
}

AvatarDeathProcess* AvatarDeathProcess::startOnce()
{
    return current_ ? current_ : new AvatarDeathProcess;
}

void AvatarDeathProcess::endCurrent()
{
    AvatarDeathProcess* running = current_;
    current_ = nullptr;
    if (running)
        running->fail();
}

void AvatarDeathProcess::run()
{
    if (timeLeft_ == 0)
        return;
    timeLeft_ -= services.frameTime ? services.frameTime() : 0;
    if (timeLeft_ >= 1)
        return;
    timeLeft_ = 0;
    // Cleared before the journal opens, so an endCurrent called during the opening finds nothing
    // to end.
    current_ = nullptr;
    if (!services.openJournal || !services.openJournal())
        logMessage("AvatarDeathProcess: no journal element to open the journal on");
    fail();
}
