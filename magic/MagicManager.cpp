#include "magic/MagicManager.h"

#include <algorithm>

#include "core/Process.h"
#include "core/ProcessTable.h"

MagicManager* magicManager = nullptr;

Process* ActiveSpellEntry::getSpell() const
{
    if (!process || pid < 0 || getProcess(pid) != process || process->hasFlag(Process::FlagTerminated))
        return nullptr;
    return process;
}

MagicManager::MagicManager()
{
    magicManager = this;
}

MagicManager::~MagicManager()
{
    if (magicManager == this)
        magicManager = nullptr;
}

void MagicManager::beforeMapChange()
{
}

void MagicManager::afterMapChange()
{
}

Process* MagicManager::castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                                 int endCallbackIndex)
{
    casts_.push_back({caster, spell, target, castFlags, castAnimation, endCallbackIndex});
    return nullptr;
}

void MagicManager::addActiveSpell(int spell, int caster, Process* process)
{
    active_.push_back({spell, caster, process, process ? process->getPid() : -1});
}

ActiveSpellEntry* MagicManager::findActiveSpellByCaster(int spell, int caster)
{
    for (ActiveSpellEntry& entry : active_)
        if (entry.spell == spell && entry.caster == caster && entry.getSpell())
            return &entry;
    return nullptr;
}

void MagicManager::flushSpellsCastBy(int caster)
{
    for (ActiveSpellEntry& entry : active_)
        if (entry.caster == caster)
            if (Process* spell = entry.getSpell())
                spell->terminate();
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [](const ActiveSpellEntry& entry) { return entry.getSpell() == nullptr; }),
                  active_.end());
}
