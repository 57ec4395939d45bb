#include "shell/FrameUpdate.h"

#include "audio/MoviePlayer.h"
#include "audio/SfxDatabase.h"
#include "audio/SoundManager.h"
#include "core/BackgroundLoader.h"
#include "effects/WeatherSystem.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/HighwayManager.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameState.h"
#include "shell/WorldClock.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/GameMap.h"

void updateGame()
{
    if (moviePlayerPlaying() || !gameApp)
        return;

    BackgroundLoader::serviceMeshLoader(gameSettings.meshCacheDeadTime.value);
    BackgroundLoader::serviceInstanceLoader();

    if (gameApp->currentMap)
        gameApp->currentMap->resetBuildCount();

    if (highwayManager)
        highwayManager->update();
    if (activitySchedules)
        activitySchedules->update();
    if (combatSystem)
        combatSystem->update();
    if (avatarControl)
        avatarControl->update();

    if (soundSwitch && !(triggerSystem && triggerSystem->soundPaused())) {
        if (soundManager)
            soundManager->update();
        if (sfxDatabase)
            sfxDatabase->step();
    }

    if (hintManager)
        hintManager->update();

    if (gameApp->camera)
        gameApp->camera->update();
    if (worldClock)
        weatherSystem.update(worldClock->clock.timeOfDay, worldClock->clock.day);
    if (lightManager)
        lightManager->update();
    gameApp->render();
}
