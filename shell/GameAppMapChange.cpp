#include "shell/GameApp.h"

#include "audio/SoundManager.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameState.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/ItemProcessLookup.h"
#include "world/fastarea/FastArea.h"

// Moving the game from one map to another: the old map's sounds, processes and fast area go, the
// new map's flags, areas and cells come, and the avatar is carried over.
void GameApp::changeMap(int targetMap, void* destinationItem, bool useLink, const Vector3* position,
                        const Quaternion* /*orientation*/, bool keepProcesses)
{
    GameMap* target = gameMapTable ? gameMapTable->getMap(targetMap) : nullptr;
    if (!target)
        return;
    const bool effectWasRunning = triggerSystem && triggerSystem->specialEffectRunning();
    if (effectWasRunning)
        triggerSystem->suspendSpecialEffect();
    if (soundManager)
        soundManager->update();
    if (fastArea)
        fastArea->finishAllRequests();
    if (magicManager)
        magicManager->beforeMapChange();

    if (npcData)
        npcData->beforeMapChange();
    saveAvatarCarryOver();

    if (soundManager) {
        soundManager->stopSounds(false, false);
        soundManager->setAcousticEnvironment((target->flags >> 2) & 0x7Fu);
        soundManager->update();
    }
    if (fastArea)
        fastArea->update(nullptr, nullptr, false, false);
    if (soundManager)
        soundManager->update();
    if (hintManager)
        hintManager->clear();

    const int oldMap = currentMap ? currentMap->number : -1;
    if (!keepProcesses && oldMap >= 0)
        killTaggedItemProcesses(oldMap);

    currentMap = target;
    applyMapFlags();
    weatherSystem.markRestart();
    applyClippingDistances();

    const Vector3 destination = position ? *position : Vector3();
    worldView->setCameraTarget(destination.x, destination.y, destination.z + 144.0f);
    camera->setPosition(worldView->eye(), Vector3());

    inMapChange = 1;
    if (areaTable)
        areaTable->selectAreas(currentMap);
    gameMode = 3;
    if (fastArea)
        fastArea->update(worldView, currentMap, true, true);
    gameMode = 1;

    if (npcData) {
        const float at[3] = {destination.x, destination.y, destination.z};
        npcData->moveNpc(nullptr, currentMap->number, at);
    }
    restoreAvatarCarryOver();
    if (fastArea)
        fastArea->update(worldView, currentMap, true, true);
    bindAvatarControl();

    inMapChange = 0;
    // The link offset from the old map's marker and the destination item's position, orientation and
    // trigger need the item search; until it exists only a given position moves the view.
    (void)destinationItem;
    (void)useLink;
    findMapMarker();

    if (magicManager)
        magicManager->afterMapChange();
    if (effectWasRunning && triggerSystem)
        triggerSystem->resumeSpecialEffect();
    if (poof)
        poof->afterMapChange();
}
