#include "shell/GameSoundWorld.h"

#include "audio/SoundSettings.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/WorldClock.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

constexpr std::uint32_t FlagShown = 0x10;
constexpr std::uint32_t FlagHasSounds = 0x80000;

GameSoundWorld gameSoundWorld;

std::uint32_t worldTimeOfDay()
{
    return worldClock ? worldClock->clock.timeOfDay : 0;
}

} // namespace

bool GameSoundWorld::avatarHead(Vector3* position)
{
    const Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    if (!avatar || !(avatar->flags() & FlagShown))
        return false;
    const auto& at = npcData->avatarPosition();
    *position = Vector3(at[0], at[1], at[2]);
    return true;
}

bool GameSoundWorld::camera(Vector3* position, Vector3* viewDirection, Quaternion* orientation)
{
    if (!gameApp || !gameApp->worldView)
        return false;
    const WorldView& view = *gameApp->worldView;
    *position = view.eye();
    *viewDirection = view.forward();
    *orientation = view.orientation();
    return true;
}

bool GameSoundWorld::itemHead(const ItemHandle& item, Vector3* position, Vector3* facing)
{
    if (!item.get())
        return false;
    if (npcData && item.get() == npcData->liveItem(0))
        return avatarHead(position) && ((*facing = Vector3(0.0f, -1.0f, 0.0f)), true);
    return false;
}

int GameSoundWorld::itemType(const ItemHandle& item)
{
    const Item* record = item.get();
    return record ? record->type() : -1;
}

void GameSoundWorld::markItemHasSounds(const ItemHandle& item)
{
    if (Item* record = item.get())
        record->setFlags(record->flags() | FlagHasSounds);
}

std::uint32_t GameSoundWorld::itemFlags(const ItemHandle& item)
{
    const Item* record = item.get();
    return record ? record->flags() : 0;
}

void installGameSoundWorld()
{
    soundWorld = &gameSoundWorld;
    soundSettings.timeOfDay = worldTimeOfDay;
}
