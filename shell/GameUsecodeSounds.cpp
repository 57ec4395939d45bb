// The game's usecode world: sound lookups by name, template sounds on items, and the settings and
// models the light family asks for.

#include "shell/GameUsecodeWorld.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SfxTemplateFile.h"
#include "scene/Element.h"
#include "shell/GameSettings.h"
#include "world/ItemHandle.h"

int GameUsecodeWorld::soundTemplateId(const char* name) const
{
    SoundTemplateHeader header;
    // The id is read only when findByName answers 0, its sign of success; a file not loaded, a
    // null name or an unknown name gives -1.
    return sfxTemplateFile && name && sfxTemplateFile->findByName(name, &header) == 0 ? static_cast<int>(header.id)
                                                                                      : -1;
}

int GameUsecodeWorld::soundCategoryId(const char* name) const
{
    SfxCategoryRecord record;
    // The checks run left to right, so a null file or name never reaches findByName; each failure
    // ends in the same -1.
    return sfxCategoryFile && name && sfxCategoryFile->findByName(name, &record) == 0 ? static_cast<int>(record.id)
                                                                                      : -1;
}

// Does nothing without a sound manager or an item; the sound is tied to the item through a handle
// made for this call.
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
