/*
 * Each run below the limit only counts; with a limit of 2, the third run restores and ends.
 */
#include "magic/WaitProcess.h"

#include "magic/MagicManager.h"

WaitProcess::WaitProcess(int limit) : frameLimit(limit)
{
    procType = 0;
    setName("WaitProcess");
    setRunMask(AllRunMask);
}

void WaitProcess::run()
{
    if (frameCount < frameLimit) {
        ++frameCount;
        return;
    }
    if (magicManager)
        magicManager->restoreCarriedSpells(false);
    fail();
}
