#include "usecode/TriggerSystem.h"

TriggerSystem* triggerSystem = nullptr;

TriggerSystem::TriggerSystem()
{
    triggerSystem = this;
}

TriggerSystem::~TriggerSystem()
{
    if (triggerSystem == this)
        triggerSystem = nullptr;
}

void TriggerSystem::suspendSpecialEffect()
{
    if (specialEffectRunning_)
        specialEffectSuspended_ = true;
}

void TriggerSystem::resumeSpecialEffect()
{
    specialEffectSuspended_ = false;
}

void TriggerSystem::triggerItem(Item*, int, int) {}
