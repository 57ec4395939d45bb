/*
 * Answers the camera controller's questions from the live game objects and carries its few
 * requests back to them. Queries look up the current map, physics, pointer or combat system at the
 * moment of the call, and when one is absent they return false or a neutral value such as the
 * unobstructed end point. Positions come from the item or from its collision body, depending on
 * the query. A separate installer fills the hook tables of the camera effects and the steerable
 * vehicle with small functions that read the global game object.
 */
#include "shell/GameCameraWorld.h"

#include <cmath>

#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/WorldPoint.h"
#include "effects/WeatherSystem.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPick.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/supports/SteerableVehicle.h"
#include "motion/collision/TraceMovement.h"
#include "motion/cameras/UnderwaterCamCon.h"
#include "motion/supports/VehicleHooks.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/ItemDisturbance.h"
#include "scene/MousePointer.h"
#include "scene/ScreenOverlay.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "scene/WaterSurface.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/GameWater.h"
#include "shell/PartClocks.h"
#include "shell/SaveGameManager.h"
#include "shell/WorldClock.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// An item whose type has this value is turned away by canSettle before its flags are looked at.
constexpr int FreedType = 8191;
constexpr std::uint32_t FlagNotSettled = 0x1;
constexpr std::uint32_t FlagSolid = 0x2;

} // namespace

void GameCameraWorld::frameTimes(float& realMs, float& gameMs) const
{
    // The two results have different sources: realMs takes the capped step and gameMs the plain
    // one, so they can differ within the same frame.
    realMs = static_cast<float>(cappedFrameStep);
    gameMs = static_cast<float>(frameStep);
}

bool GameCameraWorld::waterLevel(const Vector3& at, float& level) const
{
    const GameMap* map = game_.currentMap;
    if (!map || !game_.water)
        return false;
    const WaterSurface& water = *game_.water;
    // The inner cast and the integer division drop the position within a 128-unit tile, so the
    // wave changes by tile and by phase. For x = 300 and a phase of 0.5, 300 / 128 gives 2, and
    // 2.5 * 8 gives column 20 before masking.
    const int ix = static_cast<int>((static_cast<float>(static_cast<int>(at.x) / 128) + water.phaseX()) * 8.0f);
    const int iy = static_cast<int>((static_cast<float>(static_cast<int>(at.y) / 128) + water.phaseY()) * 8.0f);
    const int size = WaterSurface::WaveTableSize;
    // The mask wraps each index into the table and works only while WaveTableSize is a power of
    // two. Rows are size entries long, so y is multiplied by size and x is added. The wave is
    // scaled by the local amplitude and laid over the still height.
    level = water.waterHeight(at.x, at.y) +
            water.waveAmplitude(at.x, at.y) * water.wave((ix & (size - 1)) + (iy & (size - 1)) * size);
    return true;
}

void GameCameraWorld::underwaterChanged(bool under)
{
    if (under) {
        weatherSystem.updateFog();
        // The pointer is not kept here. On surfacing, the sway is found again through current()
        // and told to end, if one is still running.
        new UnderwaterCamCon;
        return;
    }
    weatherSystem.updateLighting();
    weatherSystem.updateFog();
    if (UnderwaterCamCon* sway = UnderwaterCamCon::current())
        sway->end();
}

bool GameCameraWorld::avatarBody(Body& body) const
{
    // A detached camera has no body to report, so the subject is treated as absent and the caller
    // gets false with body untouched.
    Item* avatar = game_.cameraDetached ? nullptr : game_.cameraSubject();
    MapItemStore* store = game_.currentMap ? game_.currentMap->itemStore() : nullptr;
    if (!avatar || !store)
        return false;
    const FastAreaEntry* entry = store->getFastAreaEntry(avatar);
    // Both parts are required: the body shows that the item takes part in collision, and the
    // element supplies the cylinder's height and radius.
    if (!entry || !entry->body || !entry->element)
        return false;
    const WorldPoint p = avatar->getWorldPosition();
    body.position = Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    body.height = entry->element->cylinderHeight;
    body.radius = entry->element->cylinderRadius;
    body.solid = avatar->isSolidObject();
    body.steering = false;
    return true;
}

bool GameCameraWorld::fixedView() const
{
    return game_.cameraDetached;
}

Vector3 GameCameraWorld::bodyPosition(Item* item) const
{
    MapItemStore* store = game_.currentMap ? game_.currentMap->itemStore() : nullptr;
    // The body's own position is preferred because it is kept in floating point. Without a
    // fast-area entry or a body, the item's world position is used. The item must not be null,
    // which combatTarget checks before calling.
    if (const FastAreaEntry* entry = store ? store->getFastAreaEntry(item) : nullptr; entry && entry->body)
        return static_cast<const CollisionObject*>(entry->body)->position;
    const WorldPoint p = item->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool GameCameraWorld::combatTarget(Vector3& avatar, Vector3& target) const
{
    // Asks for the avatar itself, not the camera's subject as avatarBody does. Both outputs are
    // written only when avatar and target exist.
    Item* self = game_.getAvatar();
    Item* foe = combatSystem ? combatSystem->getTargetItem() : nullptr;
    if (!self || !foe)
        return false;
    avatar = bodyPosition(self);
    target = bodyPosition(foe);
    return true;
}

Vector3 GameCameraWorld::wrap(const Vector3& point) const
{
    return game_.currentMap ? game_.currentMap->wrapPosition(point) : point;
}

// The result leads from a to b. Without a map, a.x = 10 and b.x = 25 give 15; with a map, the
// swapped arguments keep that same direction.
Vector3 GameCameraWorld::wrapDelta(const Vector3& a, const Vector3& b) const
{
    // The map's difference runs from its second point to its first.
    return game_.currentMap ? game_.currentMap->wrapDelta(b, a) : b - a;
}

bool GameCameraWorld::mapExtent(float& width, float& height) const
{
    if (!game_.currentMap)
        return false;
    // Terrain size is counted in tiles of 128 units, so a width of 64 tiles gives 8192.
    width = static_cast<float>(game_.currentMap->terrain().width) * 128.0f;
    height = static_cast<float>(game_.currentMap->terrain().height) * 128.0f;
    return true;
}

Vector3 GameCameraWorld::sweepSphere(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask) const
{
    // With no physics there is nothing to hit, so the sweep reaches its end point.
    if (!globalPhysics)
        return to;
    return traceMovement(globalPhysics->collisionWorld(), from, to, radius, mask);
}

void GameCameraWorld::pick(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask,
                           Pick& result) const
{
    if (!globalPhysics) {
        // The result is reset first so that nothing from an earlier pick survives in a reused
        // object; the reached point is then the full distance.
        result = Pick();
        result.reached = to;
        return;
    }
    pickThroughCollision(globalPhysics->collisionWorld(), from, to, radius, mask, result);
}

bool GameCameraWorld::isUsable(const Item* item) const
{
    return item && item->isUsable();
}

bool GameCameraWorld::isMovable(const Item* item) const
{
    return item && item->isMovable();
}

void GameCameraWorld::updateFastArea()
{
    // Forced: a far clip change moves neither the view's target nor its angles.
    if (fastArea && game_.worldView)
        fastArea->update(game_.worldView, game_.currentMap, true, true);
}

void GameCameraWorld::releaseFollowedItem()
{
    // Falls back to the global view world when the game view has no gump, so the followed item is
    // cleared in either case.
    GameViewGump* view = gameViewGump();
    (view ? view->world() : gameViewWorld()).followItem(nullptr);
}

void GameCameraWorld::updateSpacesForViewer(WorldView& view)
{
    if (enclosedSpaceSystem)
        enclosedSpaceSystem->updateForViewer(view);
}

void GameCameraWorld::applyVehicleView(WorldView& view)
{
    if (const SteerableVehicle* vehicle = SteerableVehicle::boardedByAvatar())
        vehicle->applyBoardedView(view);
}

bool GameCameraWorld::mousePosition(int& x, int& y) const
{
    if (!game_.pointer)
        return false;
    x = game_.pointer->x();
    y = game_.pointer->y();
    return true;
}

void GameCameraWorld::clearCursorMode()
{
    if (game_.pointer)
        game_.pointer->cursorMode = 0;
}

void GameCameraWorld::lockSaving(bool lock)
{
    if (lock)
        SaveGameManager::lockSaving();
    else
        SaveGameManager::unlockSaving();
}

void GameCameraWorld::setTopGumpInputMode(std::int32_t mode)
{
    if (Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr)
        top->eventMask = static_cast<std::uint32_t>(mode);
}

void GameCameraWorld::advanceWaves(float dx, float dy)
{
    if (GameMap* map = game_.currentMap) {
        // The steps add to the stored phases, so calling this twice in a frame moves the waves
        // twice as far.
        map->waveXPhase += dx;
        map->waveYPhase += dy;
    }
}

bool GameCameraWorld::canSettle(const Element& element) const
{
    const Item* item = element.item;
    if (!item || item->type() == FreedType)
        return false;
    // The item must be solid, not carry the not-settled bit, and be movable. Flags of 0x2 pass
    // this test, while 0x3 fails on the low bit.
    return (item->flags() & FlagSolid) && !(item->flags() & FlagNotSettled) && item->isMovable();
}

bool GameCameraWorld::settleLower(Element& element)
{
    Item* item = element.item;
    if (!item)
        return false;
    const WorldPoint p = item->getWorldPosition();
    // Tries a drop of a single unit, for example from z = 40 to 39, with x, y and orientation
    // unchanged. A deeper drop takes repeated calls.
    const WorldPoint lower(p.x, p.y, static_cast<std::int16_t>(p.z - 1));
    ItemHandle handle(item);
    const bool fits = handle.place(lower, item->getOrientation(), true);
    // The item is read back from the handle after placing instead of reusing the earlier pointer.
    // Motion is stopped only when the placement succeeded and the handle still yields an item.
    if (Item* placed = handle.get(); fits && placed) {
        placed->stopMotion();
        logMessage("settle: item %d lowered to %d %d %d", placed->type(), lower.x, lower.y, lower.z);
    }
    handle.release();
    return fits;
}

void GameCameraWorld::settleMarks(SettleMark& drop, SettleMark& disturbance) const
{
    // Each mark pairs a place with its tick, so the caller can judge both where and when something
    // last happened.
    drop.point = Vector3::fromPosition(lastDropPosition);
    drop.tick = lastDropTime;
    disturbance.point = itemDisturbance.position;
    disturbance.tick = itemDisturbance.tick;
}

bool GameCameraWorld::playing() const
{
    return gameMode == 1;
}

std::uint32_t GameCameraWorld::now() const
{
    return partclocks::now();
}

void installCameraEffectHooks()
{
    CameraEffectHooks& hooks = CameraEffectHooks::get();
    // The hooks capture nothing and test gameApp at each call, so they can be installed before the
    // game object exists and do not hold on to an old one.
    hooks.gameView = [] { return gameApp ? gameApp->worldView : nullptr; };
    hooks.avatar = [] {
        Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
        return avatar ? ItemHandle(avatar) : ItemHandle();
    };
    hooks.poisoned = [] {
        const Combatant* avatar = combatSystem ? combatSystem->getCombatant(0) : nullptr;
        // An amount below 1 does not count as poisoned, and neither does a missing combatant.
        return avatar && avatar->poisonAmount >= 1;
    };
    hooks.overlay = [](WorldView& view, int index) -> ScreenOverlay* {
        // An index outside 0 to OverlayCount - 1 gives null, so the caller must test the pointer
        // before drawing through it.
        return index >= 0 && index < WorldView::OverlayCount ? &view.overlay(index) : nullptr;
    };
    // The steerable vehicle reads the view state and turns the orbit camera.
    VehicleHooks& vehicle = VehicleHooks::get();
    vehicle.viewMode = [] { return gameApp && gameApp->viewState ? gameApp->viewState->getMode() : 0; };
    vehicle.cameraYaw = [] { return gameApp && gameApp->camera ? gameApp->camera->yaw : 0.0f; };
    vehicle.setCameraYaw = [](float yaw) {
        if (gameApp && gameApp->camera)
            gameApp->camera->yaw = yaw;
    };
    vehicle.cameraLimits = [](std::int32_t& first, std::int32_t& second) {
        // Both limits are zeroed first, so a caller gets defined values even when there is no
        // camera.
        first = second = 0;
        if (gameApp && gameApp->camera)
            gameApp->camera->limits(first, second);
    };
    vehicle.setCameraLimits = [](std::int32_t first, std::int32_t second) {
        if (!gameApp || !gameApp->camera)
            return;
        gameApp->camera->setLimits(first, second);
        logMessage("camera: limits %d %d", first, second);
    };
}
