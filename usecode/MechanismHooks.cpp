#include "usecode/MechanismHooks.h"

#include "core/SaveFields.h"
#include "motion/animation/FrameCallbackTable.h"
#include "usecode/CannonUsecode.h"
#include "usecode/PortcullisUsecode.h"
#include "usecode/TriggerSystem.h"
#include "world/ItemHandle.h"

MechanismHooks& MechanismHooks::get()
{
    static MechanismHooks hooks;
    return hooks;
}

void fireMechanismTrigger(Item* item, int which, int label)
{
    if (!item)
        return;
    if (MechanismHooks::get().fireTrigger)
        MechanismHooks::get().fireTrigger(item, which, label);
    else if (triggerSystem)
        triggerSystem->triggerItem(item, which, label);
}

bool loadItemRow(ItemHandle& handle, std::uint32_t row)
{
    handle.load(row);
    return row == 0 || !handle.isNull();
}

bool writeReservedWords(std::FILE* file)
{
    for (int i = 0; i < 4; ++i)
        if (!savefields::writeWord(file, 0))
            return false;
    return true;
}

bool skipReservedWords(std::FILE* file)
{
    std::uint32_t skipped = 0;
    for (int i = 0; i < 4; ++i)
        if (!savefields::readWord(file, skipped))
            return false;
    return true;
}

void installMechanismUsecode()
{
    FrameCallbackEntry finish;
    finish.moverFinished = finishPortcullisMove;
    FrameCallbackTable::set(portcullis::finishCallback, finish);
    FrameCallbackEntry ballStep;
    ballStep.moverStep = cannonBallStep;
    FrameCallbackTable::set(cannon::stepCallback, ballStep);
    FrameCallbackEntry ballLanded;
    ballLanded.moverFinished = cannonBallLanded;
    FrameCallbackTable::set(cannon::landedCallback, ballLanded);
}
