#include "shell/GameApp.h"

#include <optional>
#include <vector>

#include "audio/SoundManager.h"
#include "core/GameState.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "Gumps/Gump.h"
#include "magic/MagicManager.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameViewGump.h"
#include "ui/ContainerGump.h"
#include "ui/InterfaceBar.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerEffects.h"
#include "usecode/TriggerSystem.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace gameappmapchange {

constexpr int destinationMarkerType = 1134;
constexpr float cameraHeightAboveDestination = 144.0f;
constexpr float cellSize = 1024.0f;

QOMovementCon* movementControllerOf(Item* item)
{
    return Item::isLive(item) ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
}

// The heading of the orientation's forward (+Y) axis, radians.
float yawOf(const Quaternion& orientation)
{
    Vector3 forward;
    orientation.toMatrix().transform(Vector3(0.0f, 1.0f, 0.0f), forward);
    return forward.heading();
}

void setBarSignals(bool on)
{
    GameViewGump* view = gameViewGump();
    if (view && view->interfaceBar) {
        view->interfaceBar->setFlashEnabled(on);
        view->interfaceBar->setSoundsEnabled(on);
    }
}

Item* findDestinationMarker(int map, int tag)
{
    ItemSearch cursor;
    return findItemWithTag(cursor, map, tag, destinationMarkerType);
}

// The destination item's place, read while the caller's pointer is good, from the target map's
// store that holds it (a store not bound to the view gives no world position of its own).
struct Destination {
    ItemHandle handle;
    Vector3 position;
    Quaternion orientation;
    int tag = 0;
};

std::optional<Destination> readDestination(Item* item, GameMap& target)
{
    if (!Item::isLive(item))
        return std::nullopt;
    Destination d;
    d.orientation = item->getOrientation();
    d.tag = item->tag();
    MapItemStore* store = target.itemStore();
    if (store && store->ownsRecord(item)) {
        const Item* outermost = item->getOutermostContainer();
        d.position = Vector3::fromInts(store->worldX(outermost), store->worldY(outermost), outermost->z());
        const std::uint32_t row = ItemHandleTable::acquireInStore(item, store);
        d.handle.load(row);
        ItemHandleTable::release(row);
    } else {
        d.position = Vector3::fromPosition(item->getWorldPosition());
        d.handle = item;
    }
    return d;
}

} // namespace gameappmapchange

// The avatar's movement controller's place, else its item's position and the camera's yaw, else
// the place its NPC record was last moved to.
void GameApp::avatarPlace(Vector3& position, float& yaw) const
{
    Item* avatar = getAvatar();
    yaw = camera->yaw;
    if (QOMovementCon* controller = gameappmapchange::movementControllerOf(avatar)) {
        position = controller->getPositionRef();
        yaw = controller->getYaw();
    } else if (Item::isLive(avatar)) {
        position = Vector3::fromPosition(avatar->getWorldPosition());
    } else if (npcData) {
        const auto& p = npcData->avatarPosition();
        position = Vector3(p[0], p[1], p[2]);
    }
}

// Moving the game from one map to another: the old map's sounds, processes and fast area go, the
// new map's flags, areas and cells come, and the avatar is carried over to the destination.
void GameApp::changeMap(int targetMap, Item* destinationItem, bool useLink, const Vector3* position,
                        const Quaternion* orientation, bool keepProcesses)
{
    GameMap* target = gameMapTable ? gameMapTable->getMap(targetMap) : nullptr;
    if (!target)
        return;
    // Held across the change: the fast area's updates may move the item's record.
    const std::optional<gameappmapchange::Destination> destination = gameappmapchange::readDestination(destinationItem, *target);

    const bool effectWasRunning = triggerSystem && triggerSystem->specialEffectRunning();
    if (effectWasRunning)
        triggerSystem->suspendSpecialEffect();
    gameappmapchange::setBarSignals(false);
    if (soundManager)
        soundManager->update();
    if (fastArea)
        fastArea->finishAllRequests();
    if (magicManager)
        magicManager->snapshotLastingSpells();

    // The avatar's place relative to the old map's marker of the tag before the destination's.
    Vector3 linkOffset;
    float linkYaw = 0.0f;
    if (useLink) {
        Vector3 at;
        avatarPlace(at, linkYaw);
        Item* marker = destination && currentMap ? gameappmapchange::findDestinationMarker(currentMap->number, destination->tag - 1)
                                                 : nullptr;
        if (marker)
            linkOffset = at - Vector3::fromPosition(marker->getWorldPosition());
    }

    // The avatar's layers are written while its combatant and controllers live: the NPC data
    // manager's step takes them away with its item.
    saveAvatarCarryOver();
    if (npcData)
        npcData->beforeMapChange();

    if (soundManager) {
        soundManager->stopSounds(false, false);
        // The first placement on the new map starts its space's ambience and applies its reverb.
        soundManager->resetAcoustics();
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
    weatherSystem.markDirty();
    applyClippingDistances();

    Vector3 to;
    float unusedYaw = 0.0f;
    if (position)
        to = *position;
    else if (destination)
        to = destination->position;
    else
        avatarPlace(to, unusedYaw);
    if (useLink)
        to = to + linkOffset;
    worldView->setCameraTarget(to.x, to.y, to.z + gameappmapchange::cameraHeightAboveDestination);
    camera->setPosition(worldView->eye(), Vector3());

    inMapChange = 1;
    if (areaTable)
        areaTable->selectAreas(currentMap);
    gameMode = 3;
    if (fastArea)
        fastArea->update(worldView, currentMap, true, true);
    gameMode = 1;

    if (npcData) {
        const float at[3] = {to.x, to.y, to.z};
        npcData->moveNpc(nullptr, currentMap->number, at);
    }
    restoreAvatarCarryOver();
    if (fastArea) {
        fastArea->update(worldView, currentMap, true, true);
        // The destination's cell and its neighbours, each on its own: one outside the map or not
        // loaded does not keep the others from their bodies.
        for (float dy = -gameappmapchange::cellSize; dy <= gameappmapchange::cellSize; dy += gameappmapchange::cellSize)
            for (float dx = -gameappmapchange::cellSize; dx <= gameappmapchange::cellSize; dx += gameappmapchange::cellSize)
                fastArea->activateCells(to.x + dx, to.y + dy, to.x + dx, to.y + dy, false);
    }

    Quaternion turn;
    if (orientation)
        turn = *orientation;
    else if (destination)
        turn = destination->orientation;
    bindAvatarControl();
    const float yaw = useLink ? linkYaw : gameappmapchange::yawOf(turn);
    if (QOMovementCon* controller = gameappmapchange::movementControllerOf(getAvatar())) {
        controller->setCollisionOff(false);
        if (!controller->cacheIn(to, yaw, false)) {
            controller->setPosition(to, true, false);
            controller->setYaw(yaw);
        }
    }
    if (!useLink) {
        worldView->setYaw(yaw);
        camera->yaw = yaw;
    }
    settleAfterMapChange();

    inMapChange = 0;
    if (triggerSystem && destination && destination->handle.get())
        triggerSystem->triggerItem(destination->handle.get(), 0, 0);
    findMapMarker();

    if (GameViewGump* view = gameViewGump()) {
        std::vector<ContainerGump*> windows;
        for (Gump* child = view->children.first(); child; child = GumpList::after(child))
            if (child->kind() == ContainerGump::Kind)
                windows.push_back(static_cast<ContainerGump*>(child));
        for (ContainerGump* window : windows) {
            // The toolbelt stays with the bar; it follows the avatar like the backpack window.
            if (!window->container() && window->containerKind() != 2)
                window->close();
            else
                window->rebindAvatar(getAvatar());
        }
        view->itemDrag.cancel();
    }
    if (magicManager) {
        magicManager->clearActiveList();
        magicManager->restoreCarriedSpells(true);
    }
    gameappmapchange::setBarSignals(true);
    if (effectWasRunning && triggerSystem)
        triggerSystem->resumeSpecialEffect();
    Poof::reattachAll();
}

void GameApp::findMapMarker()
{
    mapMarker.release();
    if (currentMap)
        mapMarker = gameappmapchange::findDestinationMarker(currentMap->number, mapMarkerTag);
}
