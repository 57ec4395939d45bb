#include "shell/GameSetup.h"

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "npc/NPCDataManager.h"
#include "scene/BitmapManager.h"
#include "shell/GameState.h"

GameSetup* gameSetup = nullptr;

GameSetup::GameSetup()
{
    seedRandom(0x12345678);
}

GameSetup::~GameSetup()
{
    if (gameSetup == this) {
        destroyManagers();
        gameSetup = nullptr;
    }
}

bool GameSetup::createManagers()
{
    bitmaps_ = new BitmapManager;
    currentBitmapManager = bitmaps_;
    new NPCDataManager;
    new SoundManager(5, 5, 1, 100, 1000, 4, 10);

    bool ok = true;
    if (!currentBitmapManager) {
        logMessage("Bitmap manager failed.");
        ok = false;
    }
    if (!npcData) {
        logMessage("NPC data manager failed.");
        ok = false;
    }
    return ok;
}

void GameSetup::destroyManagers()
{
    if (bitmaps_) {
        if (currentBitmapManager == bitmaps_)
            currentBitmapManager = nullptr;
        delete bitmaps_;
        bitmaps_ = nullptr;
    }
    delete npcData;
    if (soundSwitch)
        delete soundManager;
}

void GameSetup::use16BitTextures(int flag)
{
    textures16 = flag;
}

void GameSetup::useCompressedTextures(int flag)
{
    if (flag == 1) {
        textures16 = 1;
        compressedTextures = 1;
    } else {
        compressedTextures = 0;
    }
}
