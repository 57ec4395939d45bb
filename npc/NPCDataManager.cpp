#include "npc/NPCDataManager.h"

NPCDataManager* npcData = nullptr;

NPCDataManager::NPCDataManager()
{
    npcData = this;
}

NPCDataManager::~NPCDataManager()
{
    if (npcData == this)
        npcData = nullptr;
}

void NPCDataManager::resetLiveItems()
{
    worldItems_.fill(nullptr);
}

Item* NPCDataManager::liveItem(int npc) const
{
    return npc >= 0 && npc < npcCount ? worldItems_[static_cast<std::size_t>(npc)] : nullptr;
}

void NPCDataManager::setLiveItem(int npc, Item* item)
{
    if (npc >= 0 && npc < npcCount)
        worldItems_[static_cast<std::size_t>(npc)] = item;
}

void NPCDataManager::moveNpc(void* /*destination*/, int map, const float position[3])
{
    avatarMap_ = map;
    for (std::size_t i = 0; i < avatarPosition_.size(); ++i)
        avatarPosition_[i] = position[i];
}

void NPCDataManager::beforeMapChange()
{
}
