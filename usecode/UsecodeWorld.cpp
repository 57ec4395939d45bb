#include "usecode/UsecodeWorld.h"

#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/AvatarControl.h"
#include "usecode/ItemMotion.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"

#include <cmath>

namespace {
UsecodeWorld* installed = nullptr;
}

bool UsecodeWorld::isShown(const Item* item) const
{
    return item && (item->flags() & Item::flagShown);
}

Element* UsecodeWorld::element(const Item*) const
{
    return nullptr;
}

std::uint32_t UsecodeWorld::unstoppedFrameStep() const
{
    return frameStep();
}

Gump* UsecodeWorld::showItemMessage(Item*, const char*, int, bool)
{
    return nullptr;
}

void UsecodeWorld::refreshContainerGumps() {}

int UsecodeWorld::soundTemplateId(const char*) const
{
    return -1;
}

int UsecodeWorld::soundCategoryId(const char*) const
{
    return -1;
}

void UsecodeWorld::playItemTemplateSound(Item*, int, int) {}

bool UsecodeWorld::poofFlames() const
{
    return false;
}

Element* UsecodeWorld::makeModel(int)
{
    return nullptr;
}

int UsecodeWorld::windStrength() const
{
    return 0;
}

Vector3 UsecodeWorld::windDirection() const
{
    return Vector3();
}

float UsecodeWorld::windAngle() const
{
    return 0.0f;
}

Vector3 UsecodeWorld::cameraEye() const
{
    return Vector3();
}

void UsecodeWorld::setCameraMode(int) {}

void UsecodeWorld::setItemSoundLevel(Item*, int, int) {}

void UsecodeWorld::openWorldMap(int) {}

std::int32_t UsecodeWorld::addPositionalSound(int, const Vector3&, int, int, int)
{
    return 0;
}

void UsecodeWorld::removePositionalSound(std::int32_t) {}

void UsecodeWorld::floatAtSurface(Item*, Item*) {}

bool UsecodeWorld::beginItemPick()
{
    return false;
}

Item* UsecodeWorld::takePickedItem()
{
    return nullptr;
}

Item* UsecodeWorld::findContentDeep(Item*, int, int)
{
    return nullptr;
}

void UsecodeWorld::destroyItem(Item* item)
{
    ItemHandle(item).destroy();
}

Item* UsecodeWorld::createItem(int type, const WorldPoint& point, const Quaternion& orientation, std::uint32_t flags)
{
    return createItemAt(type, point, orientation, flags).get();
}

void UsecodeWorld::setItemType(Item* item, int type)
{
    ItemHandle(item).setType(type);
}

void UsecodeWorld::castSpell(Item*, int, Item*, std::uint32_t, int, int) {}
int UsecodeWorld::spellForScrollType(int) const
{
    return 48;
}
bool UsecodeWorld::readyAvatarSpell(int, int)
{
    return false;
}
void UsecodeWorld::setCastSource(Item*) {}
void UsecodeWorld::signalHealthGain() {}
void UsecodeWorld::signalSpellBound() {}
void UsecodeWorld::signalHealthLoss() {}
void UsecodeWorld::setAvatarArmourLook(int) {}

bool UsecodeWorld::isHudElementAvailable(int) const
{
    return false;
}

void UsecodeWorld::openContainerGump(Item*) {}
void UsecodeWorld::closeContainerGump(Item*) {}

bool UsecodeWorld::isInWater(const Item*) const
{
    return false;
}

Item* UsecodeWorld::landsOn(Item*)
{
    return nullptr;
}

Item* UsecodeWorld::sweepHits(Item*, const Vector3&, const Vector3&, float)
{
    return nullptr;
}

bool UsecodeWorld::standsOn(const Item*, Item*)
{
    return false;
}

bool UsecodeWorld::segmentMeets(Item*, const Vector3&, const Vector3&)
{
    return false;
}

bool UsecodeWorld::lowerByOne(Item* item)
{
    constexpr int npcTypes = 512;
    if (!item)
        return false;
    if (item->type() < npcTypes) {
        if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item)))
            return controller->teleport(controller->getPositionRef() - Vector3(0.0f, 0.0f, 1.0f),
                                        controller->getYaw(), 0.0f, false);
    }
    WorldPoint lower = position(item);
    lower.z = static_cast<std::int16_t>(lower.z - 1);
    return ItemHandle(item).moveTo(lower, false);
}

void UsecodeWorld::rebuildPhysicsBody(Item* item)
{
    ItemHandle(item).rebuildPhysicsBody(false);
}

namespace {
constexpr std::int32_t creatureRadius = 1000;
constexpr std::int32_t creatureFilter = 1408;
constexpr float turnThreshold = 0.05f;
} // namespace

Item* UsecodeWorld::findNearestCreature(Item* around, int key, bool byTag, int mode)
{
    return byTag ? findNearestTaggedItem(around, key, creatureRadius, creatureFilter, mode, around)
                 : findNearestItem(around, key, creatureRadius, creatureFilter, mode, around);
}

void UsecodeWorld::makeHostile(Item* npc, Item* foe)
{
    if (combatSystem)
        combatSystem->setEnemy(npc, foe);
}

void UsecodeWorld::turnToward(Item* npc, Item* target)
{
    QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(npc));
    if (!controller || !target)
        return;
    const Vector3 d = wrapDelta(Vector3::fromPosition(position(target)), Vector3::fromPosition(position(npc)));
    const float heading = std::atan2(-d.x, d.y);
    if (std::fabs(angleDifference(heading, controller->getYaw())) > turnThreshold)
        startTurnToAngle(npc->type(), nullptr, heading, nullptr, 0);
}

void UsecodeWorld::refileFootprint(Item* item)
{
    if (MapItemStore* store = ItemHandle(item).itemStore())
        store->updateFootprint(item);
}

void UsecodeWorld::changeMapTo(int, const Vector3&, const Quaternion&) {}

Item* UsecodeWorld::npcItem(int npc)
{
    return getNpcItem(npc);
}

void UsecodeWorld::startBindRitual(Item*)
{
    static bool noted = false;
    if (!noted)
        logMessage("usecode: the bind ritual is not in the game yet");
    noted = true;
}

void UsecodeWorld::openReadable(Item*, int, bool) {}

int UsecodeWorld::avatarGoldRoom()
{
    return getAvatarGoldRoom(avatar());
}

bool UsecodeWorld::placeNearestFree(Item* item, const WorldPoint& point)
{
    return ItemHandle(item).placeNearestFree(point);
}

void UsecodeWorld::setEngaged(Item* npc, bool engaged)
{
    Combatant* combatant = combatSystem ? combatSystem->getCombatant(npc->type()) : nullptr;
    if (!combatant)
        return;
    if (engaged)
        combatant->engage(false);
    else
        combatant->disengage();
}

void UsecodeWorld::collectWithTag(const Vector3& centre, float halfSize, int tag, std::vector<Item*>& out,
                                  std::size_t max)
{
    std::vector<Item*> square;
    collectInSquare(centre, halfSize, square, static_cast<std::size_t>(-1));
    for (Item* item : square) {
        if (out.size() >= max)
            return;
        if (!item->isCompact() && item->tag() == tag)
            out.push_back(item);
    }
}

bool UsecodeWorld::fitsAt(Item* item, const WorldPoint& point)
{
    return canPlace(appearance(item), point, orientation(item));
}

Item* UsecodeWorld::findItemWithTag(int, int, int)
{
    return nullptr;
}

Item* UsecodeWorld::avatar()
{
    return nullptr;
}

Item* UsecodeWorld::findInAvatarInventory(int, int)
{
    return nullptr;
}

std::uint32_t UsecodeWorld::timeOfDay() const
{
    return 0;
}

void UsecodeWorld::setTimeOfDay(std::uint32_t) {}
void UsecodeWorld::setMapChanging(bool) {}
void UsecodeWorld::changeMap(int, Item*, std::uint32_t) {}
void UsecodeWorld::playSample(int, bool, int, int) {}
void UsecodeWorld::endSpell(Item*, int) {}
void UsecodeWorld::setAppearance(Item* item, int appearance)
{
    item->setAppearanceInMap(static_cast<std::uint16_t>(appearance), currentMap());
}
void UsecodeWorld::playItemSound(Item*, int, bool) {}
void UsecodeWorld::stopItemSound(Item*) {}
void UsecodeWorld::playNamedSound(Item* item, const char* name, const char* templateName)
{
    item->playSound(name, templateName, 0);
}
bool UsecodeWorld::isItemSoundPlaying(Item* item)
{
    return item->isSoundPlaying(false);
}
void UsecodeWorld::removeFromFastArea(Item*) {}
bool UsecodeWorld::isLoadedCell(int x, int y) const
{
    return isFastAreaCell(x, y);
}
void UsecodeWorld::stopSample(int) {}
void UsecodeWorld::pushMusic(int, int, int, int) {}
void UsecodeWorld::popMusic(int, int) {}
void UsecodeWorld::setSoundPaused(bool) {}

bool UsecodeWorld::moviesEnabled() const
{
    return true;
}

void UsecodeWorld::stopAvatar()
{
    if (avatarControl)
        avatarControl->stopAvatar(false);
}

bool UsecodeWorld::canWriteData() const
{
    return false;
}

bool UsecodeWorld::treeShadows() const
{
    return true;
}

int UsecodeWorld::terrainHeight(int, int) const
{
    return 0;
}

float UsecodeWorld::waterHeight(float, float) const
{
    return 0.0f;
}

int UsecodeWorld::tileTexture(int, int) const
{
    return 0;
}

float UsecodeWorld::waterSurface(float x, float y) const
{
    return waterHeight(x, y);
}

Vector3 UsecodeWorld::sweep(const Vector3&, const Vector3& to, float, std::uint32_t)
{
    return to;
}

std::uint32_t UsecodeWorld::mapFlags() const
{
    return 0;
}

Vector3 UsecodeWorld::wrapDelta(const Vector3& a, const Vector3& b) const
{
    return a - b;
}

UsecodeWorld* usecodeWorld()
{
    return installed;
}

void setUsecodeWorld(UsecodeWorld* world)
{
    installed = world;
}
