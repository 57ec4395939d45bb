/*
 * Answers usecode's questions about the running game and passes its requests on to the services
 * that carry them out. Most work on an item starts by finding the store that holds it: store gives
 * the current map's, currentHolder accepts only items in that one, and holder also looks in the
 * possessions store. Positions, models and properties build on these. Services are reached through
 * global pointers that may be null; a request then does nothing, and a question gets a neutral
 * answer such as 0, null or false.
 */
#include "shell/GameUsecodeWorld.h"

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "magic/BindRitual.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameSetup.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "shell/WorldClock.h"
#include "ui/ContainerGump.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/JournalBook.h"
#include "ui/SpeechTextGump.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastAreaEntry.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Property ids of the stored x, y and z scale factors, in that order; setScale writes them in
// hundredths.
constexpr int scaleProperties[3] = {73, 74, 75};
// Bounds the climb in outermost, so that containers linked in a ring cannot keep it going forever.
constexpr int maxContainerDepth = 32;

} // namespace

GameUsecodeWorld& GameUsecodeWorld::instance()
{
    // Built on the first call and shared by all later ones.
    static GameUsecodeWorld world;
    return world;
}

// The bound store may be absent or of another kind; the cast then gives null and the game app's
// current map is asked instead. Null means no map is available, which callers have to check.
MapItemStore* GameUsecodeWorld::store() const
{
    // The store bound to the view is the current map's.
    if (auto* bound = dynamic_cast<MapItemStore*>(ItemHandleTable::getCurrentStore()))
        return bound;
    return gameApp && gameApp->currentMap ? gameApp->currentMap->itemStore() : nullptr;
}

namespace {
// Membership is decided by the pools, not by anything read from the item. A null store or item
// gives false, so callers need no check of their own before asking.
bool holds(MapItemStore* items, const Item* item)
{
    return items && item && (items->compact().contains(item) || items->full().contains(item));
}
} // namespace

// Looks in the current map first, then in store 0, which keeps possessions. Null means the item is
// in neither, for instance when it belongs to another loaded map.
MapItemStore* GameUsecodeWorld::holder(const Item* item) const
{
    if (MapItemStore* current = store(); holds(current, item))
        return current;
    auto* possessions = dynamic_cast<MapItemStore*>(ItemHandleTable::storeOf(0, false));
    return holds(possessions, item) ? possessions : nullptr;
}

// For work that needs a place on the current map: items in the possessions store are refused here,
// although holder finds them.
MapItemStore* GameUsecodeWorld::currentHolder(const Item* item) const
{
    MapItemStore* current = store();
    return holds(current, item) ? current : nullptr;
}

int GameUsecodeWorld::gameMode() const
{
    // The scope operator picks the global; the bare name would mean this method. frameStep needs
    // it for the same reason.
    return ::gameMode;
}

int GameUsecodeWorld::currentMap() const
{
    const MapItemStore* items = store();
    return items ? items->getMapNumber() : -1;
}

std::uint32_t GameUsecodeWorld::frameStep() const
{
    return ::frameStep;
}

// Keeps counting while game time is stopped, when frameStep gives 0; meant for what has to go on
// moving during a stop.
std::uint32_t GameUsecodeWorld::unstoppedFrameStep() const
{
    return ::cappedFrameStep;
}

Gump* GameUsecodeWorld::showItemMessage(Item* item, const char* text, int displaySeconds, bool acceptAllKeys)
{
    return openItemSpeech(item, text, displaySeconds, acceptAllKeys);
}

void GameUsecodeWorld::refreshContainerGumps()
{
    if (GameViewGump* view = gameViewGump())
        view->refreshContainerGumps();
}

void GameUsecodeWorld::closeItemGumps(Item* item)
{
    ::closeItemGumps(ItemAnchoredGump::topRoot(), item);
}

// Null both when nothing matches and when the container is in neither the current map nor the
// possessions store.
Item* GameUsecodeWorld::findContentDeep(Item* container, int baseType, int tag)
{
    MapItemStore* items = holder(container);
    return items ? items->findContentOfBaseTypeAndTagDeep(container, baseType, tag) : nullptr;
}

Item* GameUsecodeWorld::findInAvatarInventory(int type, int tag)
{
    Item* owner = avatar();
    MapItemStore* items = holder(owner);
    if (!items)
        return nullptr;
    // A tag of 0 means no tag is asked for, so the search goes by type alone; any other tag is
    // sought together with the base type.
    return tag ? items->findContentOfBaseTypeAndTagDeep(owner, type, tag) : items->findContentOfTypeDeep(owner, type);
}

void GameUsecodeWorld::castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                                 int endCallback)
{
    if (magicManager)
        magicManager->castSpell(caster, spell, target, castFlags, castAnimation, endCallback);
}

int GameUsecodeWorld::spellForScrollType(int type) const
{
    return MagicManager::spellIdFromItemType(type);
}

bool GameUsecodeWorld::readyAvatarSpell(int spell, int flags)
{
    AvatarCombatant* combatant = avatarCombatant();
    // Checked before the camera is touched, so a refused spell leaves a scripted camera running.
    if (!combatant)
        return false;
    // Scripted camera control ends before aiming begins, so that the script no longer holds the
    // view while the spell is aimed.
    if (gameApp && gameApp->camera)
        gameApp->camera->endScriptedControl();
    combatant->beginSpellAim(spell, flags);
    logMessage("avatar: spell %d readied, flags %d\n", spell, flags);
    return true;
}

void GameUsecodeWorld::setCastSource(Item* item)
{
    if (magicManager)
        magicManager->setReadiedSpellItem(item);
}

void GameUsecodeWorld::endSpell(Item* caster, int spell)
{
    if (!magicManager)
        return;
    // Finds the running spell by number and caster together, so the same spell cast by someone
    // else goes on. An entry may have no spell object, in which case there is nothing to
    // terminate.
    if (ActiveSpellEntry* entry = magicManager->findActiveSpellByCaster(spell, caster))
        if (Spell* running = entry->getSpell())
            running->terminate();
}

void GameUsecodeWorld::playItemSound(Item* item, int category, bool loop)
{
    if (soundManager)
        soundManager->playItemSound(ItemHandle(item), category, loop);
}

void GameUsecodeWorld::stopItemSound(Item* item)
{
    if (soundManager)
        soundManager->stopItemSound(ItemHandle(item));
}

void GameUsecodeWorld::removeFromFastArea(Item* item)
{
    if (MapItemStore* items = holder(item))
        items->removeFromFastArea(item, false);
}

void GameUsecodeWorld::signalHealthGain()
{
    if (GameViewGump* view = gameViewGump(); view && view->interfaceBar)
        view->interfaceBar->signalHealthGain();
}

void GameUsecodeWorld::signalSpellBound()
{
    if (GameViewGump* view = gameViewGump(); view && view->interfaceBar)
        view->interfaceBar->signalSpellBound();
}

void GameUsecodeWorld::startBindRitual(Item* altar)
{
    // The ritual object is not kept here, so nothing in this class can stop or free it later.
    new BindRitual(altar);
}

void GameUsecodeWorld::signalHealthLoss()
{
    if (GameViewGump* view = gameViewGump(); view && view->interfaceBar)
        view->interfaceBar->signalHealthLoss();
}

void GameUsecodeWorld::setAvatarArmourLook(int set)
{
    GameViewGump* view = gameViewGump();
    InterfaceBar* bar = view ? view->interfaceBar : nullptr;
    // Remembered so that the bar can be muted while the look changes and then put back as it was;
    // sounds that were already off stay off.
    const bool soundsWereOn = bar && bar->soundsEnabled();
    if (bar)
        bar->setSoundsEnabled(false);
    applyArmourSetLook(set);
    if (bar)
        bar->setSoundsEnabled(soundsWereOn);
}

bool GameUsecodeWorld::isHudElementAvailable(int n) const
{
    const GameViewGump* view = gameViewGump();
    return view && view->interfaceBar && view->interfaceBar->isAvailable(n);
}

// Needs the game view as the window's parent and a live container; without either of them no
// window is made.
void GameUsecodeWorld::openContainerGump(Item* container)
{
    // A bag's window opens where it was last left (property 160), else at its layout's place.
    if (GameViewGump* view = gameViewGump(); view && Item::isLive(container))
        (new ContainerGump(view))->open(container);
}

void GameUsecodeWorld::closeContainerGump(Item* container)
{
    if (GameViewGump* view = gameViewGump())
        closeContainerGumpsOf(view, container);
}


bool GameUsecodeWorld::isInWater(const Item* item) const
{
    const MapItemStore* items = store();
    if (!items || !Item::isLive(item))
        return false;
    const WorldPoint at = position(item);
    const GameMap& map = items->getMap();
    const float x = static_cast<float>(at.x);
    const float y = static_cast<float>(at.y);
    const int cell = map.getCellAttribute(x, y);
    // In water means below the water surface in a cell whose attribute is 0 or 3; an item exactly
    // at the surface does not count. The height is that of the outermost container for an item in
    // a bag.
    return static_cast<float>(at.z) < map.getWaterSurface(x, y) && (cell == 0 || cell == 3);
}

void GameUsecodeWorld::openReadable(Item* item, int bookKind, bool scroll)
{
    // Only one book can be open at a time; a request made meanwhile is dropped, not queued.
    if (currentBook)
        return;
    // The book is bound to its item only if opening succeeded, since openJournal can give null.
    if (JournalBook* book = openJournal(bookKind, scroll ? JournalBook::ScrollMode : JournalBook::BookMode))
        book->boundItem = item;
}

// Climbs from container to container until it reaches one that lies on the map: a gem in a pouch
// in a chest gives the chest. An item outside the current map's store is returned unchanged.
const Item* GameUsecodeWorld::outermost(const Item* item) const
{
    MapItemStore* items = currentHolder(item);
    for (int depth = 0; items && item && item->isContained() && depth < maxContainerDepth; ++depth) {
        // Container offsets are looked up in this map's full pool, so the climb must stop before
        // one that points into the NPC possessions.
        if (item->containerInNpcPossessions())
            break;
        const Item* container = items->full().itemAt(item->containerOffset());
        if (!container)
            break;
        item = container;
    }
    return item;
}

WorldPoint GameUsecodeWorld::position(const Item* item) const
{
    MapItemStore* items = currentHolder(item);
    const Item* placed = outermost(item);
    // If the climb ended on something still contained, there is no place on the map to give, and
    // the result is a default point. Callers cannot tell that from a real position there.
    if (!items || !placed || placed->isContained())
        return {};
    return WorldPoint(items->worldX(placed), items->worldY(placed), placed->z());
}

// A shown model may be elsewhere than its item's stored place, so the model is asked first; the
// stored position stands in when there is none.
Vector3 GameUsecodeWorld::modelPosition(const Item* item) const
{
    if (MapItemStore* items = currentHolder(item); items && isShown(item)) {
        if (FastAreaEntry* entry = items->getFastAreaEntry(item); entry && entry->element)
            return entry->element->getPosition();
    }
    return Vector3::fromPosition(position(item));
}

// As modelPosition, but gives the middle of the model; without a model it falls back to the item's
// position, which is not a centre.
Vector3 GameUsecodeWorld::boundsCentre(const Item* item) const
{
    if (MapItemStore* items = currentHolder(item); items && isShown(item)) {
        if (FastAreaEntry* entry = items->getFastAreaEntry(item); entry && entry->element)
            return entry->element->getWorldCentre();
    }
    return Vector3::fromPosition(position(item));
}

Quaternion GameUsecodeWorld::orientation(const Item* item) const
{
    // The contained case is answered first with a default orientation, since an item in a bag is
    // not turned on the map. The item must not be null.
    return item->isContained() ? Quaternion() : item->getOrientation();
}

// An item that no store holds gives 0, the same as a property whose stored value is 0.
std::int32_t GameUsecodeWorld::getProperty(const Item* item, int id) const
{
    MapItemStore* items = holder(item);
    return items ? items->getProperty(item, id) : 0;
}

void GameUsecodeWorld::setProperty(Item* item, int id, std::int32_t value)
{
    if (MapItemStore* items = holder(item))
        items->setProperty(item, id, value);
}

Vector3 GameUsecodeWorld::scale(const Item* item) const
{
    // Factors of 1 leave a size unchanged, the right answer for an item that no store holds.
    Vector3 factors(1.0f, 1.0f, 1.0f);
    MapItemStore* items = holder(item);
    if (!items)
        return factors;
    // A shown item's model carries its scale, also one not stored (a growing effect, a shrinking
    // character); the stored factors stand for the others.
    if (FastAreaEntry* entry = items->getFastAreaEntry(item); entry && entry->element)
        return entry->element->getScale();
    items->getScaleFactors(item, factors);
    return factors;
}

// Without persist only the shown model changes, so the new size is lost with the model, and an
// item that is not shown keeps its old one.
void GameUsecodeWorld::setScale(Item* item, const Vector3& factors, bool persist)
{
    MapItemStore* items = holder(item);
    if (!items)
        return;
    if (persist) {
        const float values[3] = {factors.x, factors.y, factors.z};
        // The half added before the cast rounds positive factors to the nearest hundredth: 0.666
        // becomes 67.1 and is stored as 67, where a plain cast would store 66.
        for (int n = 0; n < 3; ++n)
            items->setProperty(item, scaleProperties[n], static_cast<std::int32_t>(values[n] * 100.0f + 0.5f));
    }
    if (FastAreaEntry* entry = items->getFastAreaEntry(item); entry && entry->element)
        entry->element->setScale(factors);
}

int GameUsecodeWorld::appearance(const Item* item) const
{
    return item->appearance();
}

void GameUsecodeWorld::tintItem(Item* item, bool highlight)
{
    // Goes through instance() and not through this object's own members, so the shared world
    // decides which store holds the item.
    MapItemStore* items = instance().currentHolder(item);
    FastAreaEntry* entry = items ? items->getFastAreaEntry(item) : nullptr;
    if (!entry || !entry->element)
        return;
    float* colour = entry->element->colour;
    // The highlight overwrites the model's colour and stores nothing; calling again with highlight
    // off rebuilds the colour from the item's tint property.
    if (highlight) {
        colour[0] = 10.0f;
        colour[1] = colour[2] = 0.5f;
        return;
    }
    const std::int32_t tint = items->getProperty(item, ItemProperty::tint);
    // The tint packs three 5-bit channels, read with shifts of 10, 5 and 0: 0x7C00 gives 31, 0 and
    // 0, so the colour 1, 0, 0. A tint of 0 means untinted and gives 1 in each channel, not black.
    for (int n = 0; n < 3; ++n)
        colour[n] = tint ? static_cast<float>((tint >> (10 - 5 * n)) & 31) / 31.0f : 1.0f;
}

// Null unless the item is on the current map and shown, so collision tests that start here quietly
// find no body for other items.
Element* GameUsecodeWorld::element(const Item* item) const
{
    MapItemStore* items = currentHolder(item);
    if (!items || !isShown(item))
        return nullptr;
    FastAreaEntry* entry = items->getFastAreaEntry(item);
    return entry ? entry->getElement(*items, const_cast<Item*>(item)) : nullptr;
}

MapItemStore* GameUsecodeWorld::storeOfMap(int map) const
{
    // The current map goes through store, so that the store bound to the view is preferred; other
    // maps come from the map table and may be missing.
    if (map == currentMap())
        return store();
    GameMap* other = gameMapTable ? gameMapTable->getMap(map) : nullptr;
    return other ? other->itemStore() : nullptr;
}

void GameUsecodeWorld::changeMap(int map, Item* destination, std::uint32_t flags)
{
    // Found first, so that a map without a store leaves the game where it is. The destination is
    // passed on only if this store holds it; an item from elsewhere is replaced by null.
    MapItemStore* target = storeOfMap(map);
    if (!gameApp || !target)
        return;
    // The map changer's flag 0x8000 links the arrival to the old map's marker; a move within the
    // map (0x4000) keeps the map's processes.
    gameApp->changeMap(map, holds(target, destination) ? destination : nullptr, (flags & 0x8000) != 0, nullptr,
                       nullptr, (flags & 0x4000) != 0);
}

// Arrives at a given point and orientation instead of at an item, without linking to the old map's
// marker or keeping its processes.
void GameUsecodeWorld::changeMapTo(int map, const Vector3& position, const Quaternion& orientation)
{
    if (gameApp)
        gameApp->changeMap(map, nullptr, false, &position, &orientation, false);
}

void GameUsecodeWorld::holdSaving(bool on)
{
    SaveGameManager::holdSaving(on);
}

void GameUsecodeWorld::setMapChanging(bool on)
{
    if (on) {
        // Saving is locked before the flags are set and the avatar is stopped, so no save can
        // begin halfway through the change. Each call with on needs a later one with off to undo
        // it.
        SaveGameManager::lockSaving();
        if (gameApp)
            gameApp->inMapChange = 1;
        if (avatarControl) {
            avatarControl->mapChangeLock = 1;
            stopAvatar();
        }
        return;
    }
    // The change itself clears the map-change flag; a change that never ran must not leave it set.
    SaveGameManager::unlockSaving();
    if (gameApp)
        gameApp->inMapChange = 0;
    if (avatarControl)
        avatarControl->mapChangeLock = 0;
}

bool GameUsecodeWorld::moviesEnabled() const
{
    // The movie path doubles as the switch: the word NONE, in upper or lower case, turns movies
    // off.
    return strcasecmp(gameSettings.moviePath.value, "NONE") != 0;
}

bool GameUsecodeWorld::canWriteData() const
{
    return GameSetup::canWriteData();
}

void GameUsecodeWorld::playSample(int sample, bool looping, int key, int volume)
{
    // The key goes in through a local copy, so anything the sound manager writes to it does not
    // reach the caller; stopSample is called with the same key.
    std::int32_t handle = key;
    if (soundManager)
        soundManager->playSample(sample, looping, &handle, volume);
}

void GameUsecodeWorld::stopSample(int key)
{
    if (soundManager)
        soundManager->stopSample(key);
}

void GameUsecodeWorld::pushMusic(int id, int priority, int entry, int fadeMs)
{
    // A negative fade is raised to 0 before the cast; -1 would otherwise become 4,294,967,295 ms.
    if (soundManager)
        soundManager->pushMusic(id, priority, entry, static_cast<std::uint32_t>(std::max(fadeMs, 0)));
}

void GameUsecodeWorld::popMusic(int id, int fadeMs)
{
    if (soundManager)
        soundManager->popMusic(id, static_cast<std::uint32_t>(std::max(fadeMs, 0)));
}

void GameUsecodeWorld::setSoundPaused(bool paused)
{
    if (soundManager)
        soundManager->setPaused(paused);
}

Item* GameUsecodeWorld::avatar()
{
    return gameApp ? gameApp->getAvatar() : nullptr;
}

std::uint32_t GameUsecodeWorld::timeOfDay() const
{
    return worldClock ? worldClock->clock.timeOfDay : 0;
}

// Replaces the time within the day only: the day count stays as it is and nothing is carried, so
// the value should already lie within one day.
void GameUsecodeWorld::setTimeOfDay(std::uint32_t units)
{
    if (worldClock)
        worldClock->clock.timeOfDay = units;
}

int GameUsecodeWorld::terrainHeight(int x, int y) const
{
    const MapItemStore* items = store();
    return items ? items->getMap().getHeight(x, y) : 0;
}

bool GameUsecodeWorld::treeShadows() const
{
    return gameSettings.treeShadows.value != 0;
}

float GameUsecodeWorld::waterHeight(float x, float y) const
{
    const MapItemStore* items = store();
    return items ? items->getMap().getWaterHeight(x, y) : 0.0f;
}

int GameUsecodeWorld::tileTexture(int x, int y) const
{
    const MapItemStore* items = store();
    // Index 0 is also the answer when there is no map. The frame is required by the call but not
    // passed on.
    int index = 0, frame = 0;
    // Map units become tile numbers by whole division by 128: x 300 lies in tile 2.
    if (items)
        items->getMap().getTileTexture(x / 128, y / 128, index, frame);
    return index;
}

float GameUsecodeWorld::waterSurface(float x, float y) const
{
    const MapItemStore* items = store();
    return items ? items->getMap().getWaterSurface(x, y) : 0.0f;
}

std::uint32_t GameUsecodeWorld::mapFlags() const
{
    const MapItemStore* items = store();
    return items ? items->getMap().flags : 0;
}

Vector3 GameUsecodeWorld::wrapDelta(const Vector3& a, const Vector3& b) const
{
    const MapItemStore* items = store();
    // The map gives the difference with its own wrapping; without a map only the plain difference
    // a minus b is left, so the order of the two points matters.
    return items ? items->getMap().wrapDelta(a, b) : a - b;
}
