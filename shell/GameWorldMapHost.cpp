/*
 * Answers the world map's questions about the running game and passes its requests on, looking up
 * the game's global objects again on each call. Where the object it needs is missing, a query
 * gives a fallback (-1, 0, false or null) and a request does nothing.
 */
#include "shell/GameWorldMapHost.h"

#include "audio/SoundManager.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "npc/AvatarControl.h"
#include "shell/GameApp.h"
#include "shell/GameSetup.h"
#include "shell/GameTick.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"

GameWorldMapHost& GameWorldMapHost::instance()
{
    static GameWorldMapHost host;
    return host;
}

int GameWorldMapHost::currentMap() const
{
    return gameApp && gameApp->currentMap ? gameApp->currentMap->number : -1;
}

int GameWorldMapHost::mapHeightTiles() const
{
    return gameApp && gameApp->currentMap ? static_cast<int>(gameApp->currentMap->terrain().height) : 0;
}

// x and y are written only on success; without a live avatar they keep the caller's values.
bool GameWorldMapHost::avatarPosition(int& x, int& y) const
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (!Item::isLive(avatar))
        return false;
    const WorldPoint at = avatar->getWorldPosition();
    x = at.x;
    y = at.y;
    return true;
}

std::uint32_t GameWorldMapHost::lastFrameMs() const
{
    return gameTick ? static_cast<std::uint32_t>(gameTick->lastFrameTime()) : 0;
}

void GameWorldMapHost::stopAvatar()
{
    if (avatarControl)
        avatarControl->stopAvatar(false);
}

void GameWorldMapHost::setSoundsPaused(bool paused)
{
    if (soundManager)
        soundManager->setPaused(paused);
}

void GameWorldMapHost::updateSound()
{
    if (soundManager)
        soundManager->update();
}

MousePointer* GameWorldMapHost::pointer()
{
    return gameApp ? gameApp->pointer : nullptr;
}

bool GameWorldMapHost::canWriteData() const
{
    return GameSetup::canWriteData();
}

void GameWorldMapHost::teleport(int map, int x, int y)
{
    GameMap* target = gameMapTable ? gameMapTable->getMap(map) : nullptr;
    if (!gameApp || !target)
        return;
    // The height is read from the target map's terrain, not the current map's: x = 1000 uses
    // corner 1000 / 128 = 7. Adding 1 puts the arrival point just above that corner.
    const Vector3 point(static_cast<float>(x), static_cast<float>(y),
                        static_cast<float>(target->getCornerHeight(x / 128, y / 128) + 1));
    const Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    gameApp->changeMap(map, nullptr, false, &point, &identity, false);
}
