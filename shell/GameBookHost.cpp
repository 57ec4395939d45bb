#include "shell/GameBookHost.h"

#include "audio/SoundManager.h"
#include "npc/NPCRecord.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/SaveGameManager.h"
#include "shell/WorldClock.h"
#include "ui/HudHost.h"
#include "world/GameMap.h"

namespace {

WorldView* view()
{
    return gameApp ? gameApp->worldView : nullptr;
}

ViewState* viewState()
{
    GameViewGump* gump = gameViewGump();
    return gump ? &gump->world().viewState() : nullptr;
}

} // namespace

float GameBookHost::fieldOfView() const
{
    return view() ? view()->fovX() : 60.0f;
}

void GameBookHost::setFieldOfView(float degrees)
{
    if (WorldView* worldView = view())
        worldView->setFieldOfView(degrees);
}

int GameBookHost::gameDay() const
{
    return worldClock ? int(worldClock->clock.day) : 0;
}

int GameBookHost::currentMap() const
{
    return gameApp && gameApp->currentMap ? gameApp->currentMap->number : 0;
}

Vitals GameBookHost::vitals() const
{
    const NPCRecord& avatar = npcTable[0];
    Vitals v;
    v.strength = avatar.strength;
    v.dexterity = avatar.dexterity;
    v.intelligence = avatar.intelligence;
    v.hitPoints = avatar.hitPoints;
    v.maxHitPoints = avatar.maxHitPoints;
    v.mana = avatar.mana;
    v.gold = HudHost::current().avatarGold();
    for (std::size_t i = 0; i < v.skills.size(); ++i)
        v.skills[i] = avatar.skills[i];
    v.circle = NPCRecord::getSpellCircle();
    return v;
}

const char* GameBookHost::commandForKey(const GumpEvent& event)
{
    if (!keymapManager)
        return nullptr;
    const KeyCommand* command = keymapManager->findCommandByCode(KeymapManager::keyCodeFromEvent(event));
    return command ? command->name.c_str() : nullptr;
}

int GameBookHost::viewMode() const
{
    ViewState* state = viewState();
    return state ? state->getMode() : 1;
}

void GameBookHost::setViewMode(int mode)
{
    if (ViewState* state = viewState())
        state->setMode(mode);
}

int GameBookHost::findSoundTemplate(const char* name) const
{
    return HudHost::current().findSoundTemplate(name);
}

int GameBookHost::findSoundCategory(const char* name) const
{
    return HudHost::current().findSoundCategory(name);
}

void GameBookHost::playTemplate(int templateId, int category)
{
    HudHost::current().playTemplate(templateId, category);
}

void GameBookHost::setVolume(int channel, int percent)
{
    if (!soundManager)
        return;
    if (channel == 1)
        soundManager->setMasterVolume(percent, true);
    else if (channel == 2)
        soundManager->setMusicVolume(percent, true);
    else if (channel == 3)
        soundManager->setSpeechVolumeAll(percent, true);
}

void GameBookHost::updateSound()
{
    if (soundManager)
        soundManager->update();
}

void GameBookHost::requestLoad(int slot)
{
    SaveGameManager::requestLoad(slot);
}

void GameBookHost::save(int slot, const char* label)
{
    SaveGameManager::save(slot, nullptr, label);
}
