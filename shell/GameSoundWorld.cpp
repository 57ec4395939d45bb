/*
 * Joins the sound manager to the running game in both directions. Going one way, the sound manager
 * asks a single static object for positions, facing, enclosed spaces, item contents and template
 * associations, which are read from the live managers through their globals. Going the other way,
 * world code reaches the sound manager through a set of hooks handed to the world's sound sink.
 * Both directions share the helpers that resolve a template and start a category sound. Installing
 * publishes the object, the settings callbacks and the hooks together; uninstalling withdraws the
 * sink and clears the pointers it finds still set to this code.
 */
#include "shell/GameSoundWorld.h"

#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SfxAssocFile.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/GameState.h"
#include "effects/WeatherSystem.h"
#include "motion/spaces/EnclosedSpace.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "platform/win/Profile.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/WorldClock.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/ItemServices.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"
#include "scene/Element.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Bits of Item::flags(): the first must be set before an item's scene model is used, the second is
// the mark markItemHasSounds leaves on an item.
constexpr std::uint32_t FlagShown = 0x10;
constexpr std::uint32_t FlagHasSounds = 0x80000;

// Has static storage, so the address given to soundWorld stays valid between install and
// uninstall.
GameSoundWorld gameSoundWorld;

// The template sfxassoc.flx gives the type, else its base type.
bool typeTemplate(int type, int* templateId)
{
    std::uint32_t id = 0;
    if (!sfxAssocFile)
        return false;
    // getTemplate answers 0 on success. The base type is tried just once, with no climb to the
    // base's own base, and a type that is its own base is not looked up a second time. On failure
    // *templateId keeps the caller's value.
    if (sfxAssocFile->getTemplate(type, &id) != 0) {
        const Type* record = Type::get(type);
        if (!record || record->baseType == type || sfxAssocFile->getTemplate(record->baseType, &id) != 0)
            return false;
    }
    *templateId = static_cast<int>(id);
    return true;
}

// The scene model of a shown item; null for an item outside the fast area or without one.
const Element* elementOf(const Item* item)
{
    if (!item || !(item->flags() & FlagShown) || !currentItemStore)
        return nullptr;
    // The entry can be missing while the item is shown, and an entry can hold a null element, so
    // callers must test the result.
    const FastAreaEntry* entry = currentItemStore->getFastAreaEntry(item);
    return entry ? entry->element : nullptr;
}

// The model's height: its body cylinder, else the top of its box.
float modelHeight(const Element& element)
{
    // A box lying wholly below its origin counts as height 0: with no cylinder and maximum.z of -3
    // the answer is 0, so a head is not placed under the model's position.
    return element.cylinderHeight > 0.0f ? element.cylinderHeight : std::max(element.maximum.z, 0.0f);
}

// An unrotated item faces along negative y; its orientation turns that vector.
Vector3 facingOf(const Item& item)
{
    return Vector3(0.0f, -1.0f, 0.0f).rotated(item.getOrientation());
}

// The item's own association template: property 6 with bit 31 set names it (0x7FFFFFFF: none),
// else the type's, else its base type's.
bool ownTemplate(const Item* item, int* templateId)
{
    if (!item)
        return false;
    const auto word = static_cast<std::uint32_t>(item->getProperty(ItemProperty::sound));
    // Bit 31 decides whether the property counts at all. 0x80000005 gives template 5; 0xFFFFFFFF
    // gives none and does not fall back to the type, which lets one item be silent although its
    // type has a sound; 0x00000005 has the bit clear, so its low bits are ignored and the type is
    // asked.
    if (word & 0x80000000u) {
        if ((word & 0x7FFFFFFFu) == 0x7FFFFFFFu)
            return false;
        *templateId = static_cast<int>(word & 0x7FFFFFFFu);
        return true;
    }
    return typeTemplate(item->type(), templateId);
}

// Plays the category on the item: from the named template, else the type's association when a
// type is given (-1: none), else the item's own association. -1 when the category, template or
// association is not found; otherwise the sound manager's answer.
int startCategorySound(const ItemHandle& item, const char* category, const char* templateName, int soundType,
                       bool loop)
{
    SfxCategoryRecord categoryRecord;
    if (!soundManager || !sfxCategoryFile || !category || sfxCategoryFile->findByName(category, &categoryRecord) != 0)
        return -1;
    // A template name takes precedence over soundType, and a name that is not found ends in -1
    // without trying an association.
    if (templateName) {
        SoundTemplateHeader header;
        if (!sfxTemplateFile || sfxTemplateFile->findByName(templateName, &header) != 0)
            return -1;
        return soundManager->playItemTemplateSound(item, static_cast<int>(header.id), categoryRecord.id, loop);
    }
    // Here the sound manager is given no template, in contrast to the two calls that name one.
    if (soundType == -1)
        return soundManager->playItemSound(item, categoryRecord.id, loop);
    int templateId = 0;
    if (!typeTemplate(soundType, &templateId))
        return -1;
    return soundManager->playItemTemplateSound(item, templateId, categoryRecord.id, loop);
}

// The item's sound, or with speech also its speech, is playing.
bool soundPlaying(const ItemHandle& item, bool withSpeech)
{
    // The null test comes first, so without a sound manager the answer is simply false.
    return soundManager
           && (soundManager->getItemSoundStatus(item) == SoundBuffer::Playing
               || (withSpeech && soundManager->getSpeechStatus(item) == SoundBuffer::Playing));
}

std::uint32_t worldTimeOfDay()
{
    // Without a world clock the time reads as 0.
    return worldClock ? worldClock->clock.timeOfDay : 0;
}

constexpr const char* SoundSection = "Sound";

// The game's integer setting of a key of section Sound, or null.
IntSetting* soundSetting(const char* key)
{
    // Section and key are compared without regard to case, and the first matching row wins. The
    // test of kind is what makes the cast to IntSetting valid, so a row of another kind under the
    // same key is passed over.
    for (const SettingDescriptor& row : settingsTable)
        if (strcasecmp(row.section, SoundSection) == 0 && strcasecmp(row.key, key) == 0
            && row.setting->kind == Setting::Integer)
            return static_cast<IntSetting*>(row.setting);
    return nullptr;
}

// The setting takes the value, which is written to options.ini as decimal text; a failed write
// leaves the value for this session only.
void storeSoundSetting(const char* key, int value)
{
    // A key with no integer setting in the table is still written to the file.
    if (IntSetting* setting = soundSetting(key))
        setting->value = value;
    win::writePrivateProfileString(SoundSection, key, std::to_string(value).c_str(), gameSettings.iniPath);
}

// The key as options.ini holds it now; 0 when it is missing.
int readStoredSoundSetting(const char* key)
{
    // Reads the file and not the setting's value in memory, so the two can differ after a failed
    // write.
    return static_cast<int>(win::getPrivateProfileInt(SoundSection, key, 0, gameSettings.iniPath));
}

} // namespace

bool GameSoundWorld::avatarHead(Vector3* position)
{
    const Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    if (!avatar || !(avatar->flags() & FlagShown))
        return false;
    // The height is cut to a whole number before it is added: a model 70.9 high raises the point
    // by 70. itemHead adds the full height, so the two can differ by a fraction for the same
    // model.
    if (const Element* element = elementOf(avatar)) {
        *position = element->getPosition();
        position->z += static_cast<float>(static_cast<int>(modelHeight(*element)));
        return true;
    }
    // Without a scene model the avatar's stored position is used as it is, with no height added.
    // npcData cannot be null here, since avatar came from it.
    const auto& at = npcData->avatarPosition();
    *position = Vector3(at[0], at[1], at[2]);
    return true;
}

// Answers the index of the enclosed space the listener is in, taken from the camera or from the
// avatar's scene model. It is -1 without the space system, or when the avatar is not shown or has
// no model; spaceSoundWord accepts that -1 and turns it into 0.
int GameSoundWorld::listenerSpace(bool atCamera)
{
    if (!enclosedSpaceSystem)
        return -1;
    if (atCamera)
        return enclosedSpaceSystem->cameraSpace();
    const Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
    const Element* element = avatar && (avatar->flags() & FlagShown) ? elementOf(avatar) : nullptr;
    return element ? element->spaceIndex : -1;
}

std::uint32_t GameSoundWorld::spaceSoundWord(int space)
{
    // The sign is tested before the lookup, so a negative index does not reach the space system.
    const EnclosedSpace* record = enclosedSpaceSystem && space >= 0 ? enclosedSpaceSystem->space(space) : nullptr;
    return record ? record->soundWord : 0;
}

bool GameSoundWorld::camera(Vector3* position, Vector3* viewDirection, Quaternion* orientation)
{
    // On false the three outputs are left untouched, so the caller must not read them.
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
    const Item* record = item.get();
    if (!record)
        return false;
    *facing = facingOf(*record);
    // The facing is already set by now and comes from the item in both cases; just the position
    // depends on the model. Without a model it is the item's world position with no height added.
    if (const Element* element = elementOf(record)) {
        *position = element->getPosition();
        position->z += modelHeight(*element);
        return true;
    }
    *position = record->getWorldPosition();
    return true;
}

// Differs from itemHead in ignoring the scene model: the position is the item's own, even when a
// model is present.
bool GameSoundWorld::itemPosition(const ItemHandle& item, Vector3* position, Vector3* facing)
{
    const Item* record = item.get();
    if (!record)
        return false;
    *position = record->getWorldPosition();
    *facing = facingOf(*record);
    return true;
}

std::vector<ItemHandle> GameSoundWorld::itemContents(const ItemHandle& item)
{
    std::vector<ItemHandle> contents;
    const Item* record = item.get();
    if (!record)
        return contents;
    // The chain is bounded by the pool, however damaged.
    int room = 65536;
    // Walks one level: the contents of a contained item are not entered. A chain that loops back
    // on itself ends after 65536 handles, with repeats among them.
    for (Item* content = record->getFirstContent(); content && room-- > 0; content = content->getNextSibling())
        contents.emplace_back(content);
    return contents;
}

std::string GameSoundWorld::typeName(int type)
{
    if (!typeNameManager)
        return {};
    const int length = typeNameManager->getNameLength(type);
    if (length <= 0)
        return {};
    std::string name(static_cast<std::size_t>(length), '\0');
    if (!typeNameManager->getName(type, name.data()))
        return {};
    // Cuts the name at its first zero byte. If the length counted the terminator, "Door" would
    // arrive as 5 characters and leave here as 4, so comparisons with plain text still work.
    name.resize(std::strlen(name.c_str()));
    return name;
}

int GameSoundWorld::itemType(const ItemHandle& item)
{
    const Item* record = item.get();
    return record ? record->type() : -1;
}

void GameSoundWorld::markItemHasSounds(const ItemHandle& item)
{
    // Adds the bit and keeps the item's other flags; an item that is gone is skipped.
    if (Item* record = item.get())
        record->setFlags(record->flags() | FlagHasSounds);
}

std::uint32_t GameSoundWorld::itemFlags(const ItemHandle& item)
{
    const Item* record = item.get();
    return record ? record->flags() : 0;
}

bool GameSoundWorld::associationTemplate(const ItemHandle& item, int* templateId)
{
    return ownTemplate(item.get(), templateId);
}

bool GameSoundWorld::playItemCategory(const ItemHandle& item, const char* category, const char* templateName,
                                      int soundType, bool loop)
{
    // Stricter than the hooks below, which accept any answer of 0 or more: here just Done counts
    // as played.
    return startCategorySound(item, category, templateName, soundType, loop) == SoundManager::Done;
}

bool GameSoundWorld::itemSoundPlaying(const ItemHandle& item)
{
    return soundPlaying(item, true);
}

namespace {

} // namespace

void installGameSoundWorld()
{
    soundWorld = &gameSoundWorld;
    soundSettings.timeOfDay = worldTimeOfDay;
    soundSettings.storeSetting = storeSoundSetting;
    soundSettings.readStoredSetting = readStoredSoundSetting;
    WorldSoundSink::Hooks hooks;
    hooks.itemEntered = [](Item* item) {
        // Most items have no sound of their own: those take no handle.
        int templateId = 0;
        // The template number is thrown away; the lookup serves as a filter, and it stands last so
        // that the property and type are not read while sound is off or not initialised.
        if (soundSwitch && soundManager && soundManager->isInitialised() && ownTemplate(item, &templateId))
            soundManager->addItemAssociation(ItemHandle(item), true);
    };
    hooks.removeItemSounds = [](Item* item) {
        if (soundSwitch && soundManager)
            soundManager->removeItemSounds(ItemHandle(item));
    };
    hooks.update = [] {
        if (soundSwitch && soundManager)
            soundManager->update();
    };
    hooks.playAmbient = [](int kind, const Vector3& position, std::int32_t* handle) {
        // The cast makes both returns of the lambda an int, as its deduced return type must be a
        // single one.
        if (!soundSwitch || !soundManager)
            return static_cast<int>(SoundManager::Off);
        return soundManager->playAmbient(kind, position, handle, false, 0, 2200, 100);
    };
    hooks.removePositionalSound = [](std::int32_t handle) {
        // soundSwitch is not tested, so a sound started earlier can still be removed after the
        // switch is turned off.
        if (soundManager)
            soundManager->removePositionalSound(handle);
    };
    hooks.playItemSound = [](Item* item, const char* category, const char* templateName, bool loop) {
        // The -1 means no type is forced: without a template name the item's own association is
        // used.
        return startCategorySound(ItemHandle(item), category, templateName, -1, loop) >= 0;
    };
    hooks.playItemSoundForType = [](Item* item, const char* category, int type, bool loop) {
        // A negative type is refused first, because startCategorySound would take -1 as a request
        // for the item's own association and play a different sound from the one asked for.
        return type >= 0 && startCategorySound(ItemHandle(item), category, nullptr, type, loop) >= 0;
    };
    hooks.stopItemSound = [](Item* item) {
        if (soundManager)
            soundManager->stopItemSound(ItemHandle(item));
    };
    hooks.itemSoundPlaying = [](Item* item, bool withSpeech) { return soundPlaying(ItemHandle(item), withSpeech); };
    hooks.loadItemTemplate = [](Item* item, SoundTemplate* out) {
        int templateId = 0;
        // The template is loaded only after the item's association is resolved, and load answers 0
        // on success.
        return sfxTemplateFile && ownTemplate(item, &templateId) && sfxTemplateFile->load(templateId, out) == 0;
    };
    hooks.setItemSoundVolume = [](Item* item, int percent) {
        if (soundManager)
            soundManager->setItemSoundVolume(ItemHandle(item), percent);
    };
    hooks.setItemSoundPitch = [](Item* item, int pitch) {
        if (soundManager)
            soundManager->setItemSoundPitch(ItemHandle(item), pitch);
    };
    hooks.setItemSoundFlag = [](Item* item, int flag) {
        if (soundManager)
            soundManager->setItemSoundFlag(ItemHandle(item), flag);
    };
    // Comes after the last assignment, so the sink receives a complete set of hooks.
    WorldSoundSink::install(hooks);
    ItemServices::get().playAutoUseSound = [](Item* item) { item->playSound("Auto-use", nullptr, 0); };
}

void uninstallGameSoundWorld()
{
    WorldSoundSink::uninstall();
    ItemServices::get().playAutoUseSound = nullptr;
    // This pointer and the two callbacks below are cleared only while they still hold what was
    // installed here, so a replacement set by other code in the meantime survives.
    if (soundWorld == &gameSoundWorld)
        soundWorld = nullptr;
    if (soundSettings.storeSetting == storeSoundSetting)
        soundSettings.storeSetting = nullptr;
    if (soundSettings.readStoredSetting == readStoredSoundSetting)
        soundSettings.readStoredSetting = nullptr;
}
