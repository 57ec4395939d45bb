// The game object's own save record and the avatar's layers carried over a map change
// (runtime/avatar.bin).
#include "shell/GameApp.h"

#include "core/GameState.h"
#include "core/SaveStream.h"
#include "npc/CombatSystem.h"
#include "platform/win/FileSystem.h"
#include "shell/SaveGameManager.h"

#include <cstdio>
#include <string>

namespace {

// Combatants and their movement and animation controllers do not save their layers yet, so
// nothing is carried over a map change.
bool writeCarryOverLayers(Combatant*)
{
    return false;
}

bool readCarryOverLayers(Combatant*)
{
    return false;
}

} // namespace

bool GameApp::save(std::FILE* file)
{
    return SaveStream::writeU32(0, file);
}

bool GameApp::load(std::FILE* file)
{
    std::uint32_t version = 1;
    return SaveStream::readU32(version, file) && version == 0;
}

void GameApp::saveAvatarCarryOver()
{
    if (gameMode == 0)
        return;
    const std::string path = win::resolvePath(dataFolder + "/" + runtimeFolder + "/avatar.bin");
    win::deleteFile(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return;
    bool written = false;
    bool streamFailed = false;
    {
        SaveStreamScope scope(file);
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(0) : nullptr) {
            carryOverActive = 1;
            written = writeCarryOverLayers(combatant);
            carryOverActive = 0;
        }
        streamFailed = SaveGameManager::streamError;
    }
    std::fclose(file);
    if (!written || streamFailed)
        win::deleteFile(path.c_str());
}

void GameApp::restoreAvatarCarryOver()
{
    if (gameMode == 0)
        return;
    const std::string path = win::resolvePath(dataFolder + "/" + runtimeFolder + "/avatar.bin");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    {
        SaveStreamScope scope(file);
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(0) : nullptr) {
            carryOverActive = 1;
            readCarryOverLayers(combatant);
            carryOverActive = 0;
        }
    }
    std::fclose(file);
    win::deleteFile(path.c_str());
}
