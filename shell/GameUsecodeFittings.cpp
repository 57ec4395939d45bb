// The game's usecode world: what the lights and the world's fittings ask for (sound lookups by
// name, template sounds on items, the PoofFlames setting, new models, the wind and the camera).

#include "shell/GameUsecodeWorld.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SfxTemplateFile.h"
#include "Gumps/GumpDispatcher.h"
#include "effects/WeatherSystem.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameItemPick.h"
#include "scene/Element.h"
#include "shell/GameSettings.h"
#include "ui/WorldMapGump.h"
#include "world/ItemHandle.h"

// Gives -1 when the template file is not loaded, the name is null or the file lacks the name.
// findByName answers 0 on success, so the header's id is read only once it has been filled.
int GameUsecodeWorld::soundTemplateId(const char* name) const
{
    SoundTemplateHeader header;
    return sfxTemplateFile && name && sfxTemplateFile->findByName(name, &header) == 0 ? static_cast<int>(header.id)
                                                                                      : -1;
}

// Same contract as soundTemplateId, against the category file: -1 stands for no such category.
int GameUsecodeWorld::soundCategoryId(const char* name) const
{
    SfxCategoryRecord record;
    return sfxCategoryFile && name && sfxCategoryFile->findByName(name, &record) == 0 ? static_cast<int>(record.id)
                                                                                      : -1;
}

void GameUsecodeWorld::playItemTemplateSound(Item* item, int templateId, int category)
{
    if (soundManager && item)
        soundManager->playItemTemplateSound(ItemHandle(item), templateId, category, false);
}

bool GameUsecodeWorld::poofFlames() const
{
    return gameSettings.poofFlames.value != 0;
}

Element* GameUsecodeWorld::makeModel(int appearance)
{
    return getAppearanceElement(appearance);
}

int GameUsecodeWorld::windStrength() const
{
    return weatherSystem.windStrength;
}

// The wind is horizontal, so z is 0; x and y are handed on as the weather holds them, without
// normalising.
Vector3 GameUsecodeWorld::windDirection() const
{
    return Vector3(weatherSystem.windX, weatherSystem.windY, 0.0f);
}

float GameUsecodeWorld::windAngle() const
{
    return weatherSystem.windAngle;
}

// Without a world view this is a default vector, which the caller cannot tell from a real eye
// position of the same value.
Vector3 GameUsecodeWorld::cameraEye() const
{
    return gameApp && gameApp->worldView ? gameApp->worldView->eye() : Vector3();
}

void GameUsecodeWorld::setCameraMode(int mode)
{
    if (gameApp && gameApp->worldView)
        gameApp->worldView->setCameraMode(mode);
}

// The pick lives in the single GameItemPick instance, which takePickedItem reads later. With no
// game app it is begun with a null camera, and its own answer is passed back.
bool GameUsecodeWorld::beginItemPick()
{
    return GameItemPick::instance().begin(gameApp ? gameApp->camera : nullptr);
}

Item* GameUsecodeWorld::takePickedItem()
{
    return GameItemPick::instance().take();
}

void GameUsecodeWorld::setItemSoundLevel(Item* item, int volume, int pitch)
{
    if (!soundManager || !item)
        return;
    // Both settings go through one handle, so volume and pitch reach the same item's sound.
    const ItemHandle handle(item);
    soundManager->setItemSoundVolume(handle, volume);
    soundManager->setItemSoundPitch(handle, pitch);
}

// The map opens on top of whichever gump is uppermost; with no dispatcher or no gump there is no
// parent for it and nothing opens.
void GameUsecodeWorld::openWorldMap(int recordIndex)
{
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (top)
        new WorldMapGump(top, recordIndex, currentMap());
}

std::int32_t GameUsecodeWorld::addPositionalSound(int sample, const Vector3& at, int minimum, int maximum, int volume)
{
    // Stays 0 when there is no sound manager to fill it in; removePositionalSound takes 0 as no
    // sound, so a caller may pass back whatever it got here.
    std::int32_t handle = 0;
    if (soundManager)
        soundManager->addPositionalSound(sample, at, &handle, false, minimum, maximum, volume);
    return handle;
}

void GameUsecodeWorld::removePositionalSound(std::int32_t handle)
{
    if (soundManager && handle != 0)
        soundManager->removePositionalSound(handle);
}
