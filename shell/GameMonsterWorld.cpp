/*
 * Fills the hook tables of MonsterWorld and the light bearer with functions that reach the running
 * game, so monster code need not name the item store, the camera or the fast area.
 * installGameMonsterWorld stores the hooks, and the monsters then call them through those tables.
 * The hooks keep no state of their own and read the globals they need when called. The model hooks
 * start from modelOf and deal in instance numbers: the one attachLook returns is what detachLook
 * needs to find the same node again.
 */
#include "shell/GameMonsterWorld.h"

#include "creatures/monsters/LightBearerCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/SweepFlags.h"
#include "scene/BitmapManager.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "shell/GameApp.h"
#include "usecode/ItemLights.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <memory>

namespace gamemonsterworld {

// The body's sweep with margin 1.0. The contact surface's flags are those of the texture touched:
// for a contact with no item, the ground, that of the terrain tile under the point reached; for an
// item, that of the mesh triangle met (none for a cylinder or sphere body).
MonsterSweep sweep(const ItemHandle& body, const Vector3& from, const Vector3& to)
{
    MonsterSweep result;
    // The whole move is the default answer, so a body without a physics object and a sweep that
    // meets nothing both report the target as reached, with no hit.
    result.reached = to;
    auto* object = static_cast<CollisionObject*>(body.getPhysicsBody());
    if (!object)
        return result;
    Vector3 stop;
    // A result of 1.0 or more counts as a clear path and stop is ignored; a result of 0.4 counts
    // as a contact, and stop becomes the point reached.
    if (object->sweep(stop, from, to, 1.0f, SweepFlags::RecordContact) >= 1.0f)
        return result;
    result.hit = true;
    result.reached = stop;
    result.item = object->hitItem.get();
    // The surface lookup needs both the map and the bitmaps. Without either, the hit, its point
    // and its item are still reported and surfaceFlags keeps its default.
    if (!currentItemStore || !currentBitmapManager)
        return result;
    // The triangle index is checked against the mesh before its texture is read: with 12
    // triangles, 0 to 11 pass, while -1 or 12 leaves the flags at their default.
    if (!result.item)
        result.surfaceFlags = currentItemStore->getMap().getSurfaceFlags(stop.x, stop.y, *currentBitmapManager);
    else if (object->hitMesh && object->hitTriangle >= 0 && object->hitTriangle < object->hitMesh->triangleCount())
        result.surfaceFlags = GameMap::surfaceFlagsOf(
            MeshBuffer::field<std::int32_t>(object->hitMesh->getTriangle(object->hitTriangle), MeshBuffer::TriangleTexture),
            *currentBitmapManager);
    return result;
}

Element* modelOf(Item* item)
{
    if (!Item::isLive(item))
        return nullptr;
    // A live item may have no element yet, so the store gets the chance to make one before it is
    // read. The result can still be null, and the callers here test for that.
    if (currentItemStore)
        currentItemStore->ensureElement(item);
    return item->getElement();
}

// The look is a fresh model of the source's appearance: the source lies outside the fast area,
// where no model is made for it.
std::uint32_t attachLook(Item* body, Item* source, int node, float scale)
{
    Element* hand = modelOf(body);
    ElementInstance* parent = hand ? hand->findNode(node, nullptr, 0) : nullptr;
    if (!Item::isLive(source) || !parent)
        return 0;
    // This method owns the fresh model: whatever is left of it after adoptRoot is deleted on
    // return.
    const std::unique_ptr<Element> look(getAppearanceElement(source->appearance()));
    if (!look)
        return 0;
    const std::uint32_t number = hand->adoptRoot(*look, parent, Vector3(), Vector3(scale, scale, scale), 0);
    // Instance number 0 means nothing was adopted, so the lookup is skipped and 0 goes back to the
    // caller, as for the failures above.
    if (ElementInstance* held = number ? hand->findNodeByInstance(nullptr, number) : nullptr)
        held->setPosition(Vector3());
    ItemHandle(body).rebuildPhysicsBody(true);
    hand->invalidateNodes();
    return number;
}

bool detachLook(Item* body, std::uint32_t instance, Vector3& at)
{
    Element* hand = modelOf(body);
    if (!hand)
        return false;
    // Transforms are refreshed while the look still hangs in the hand, since its world position
    // depends on the nodes above it.
    hand->updateTransforms();
    ElementInstance* held = hand->findNodeByInstance(nullptr, instance);
    if (!held)
        return false;
    at = held->getWorldPosition();
    // The detached node belongs to the caller and is deleted here, so held must not be used from
    // this line on; that is why its position was read first.
    delete hand->detachInstance(instance);
    hand->invalidateNodes();
    return true;
}

bool nodePosition(Item* body, int node, Vector3& at)
{
    Element* model = modelOf(body);
    if (!model)
        return false;
    model->updateTransforms();
    ElementInstance* found = model->findNode(node, nullptr, 0);
    if (!found)
        return false;
    // The output is written only on success; on false the caller's value stays as it was.
    at = found->getWorldPosition();
    return true;
}

} // namespace gamemonsterworld

void installGameMonsterWorld()
{
    MonsterWorld& world = MonsterWorld::get();
    world.sweep = gamemonsterworld::sweep;
    world.tremor = [](float rise, float fall, int steps) {
        // Checked on each call, so the hook may be installed before the camera exists.
        if (gameApp && gameApp->camera)
            gameApp->camera->startTremor(rise, fall, steps);
    };
    world.attachLook = gamemonsterworld::attachLook;
    world.detachLook = gamemonsterworld::detachLook;
    world.nodePosition = gamemonsterworld::nodePosition;
    // With no fast area each point counts as inside. Otherwise x and y decide and the height plays
    // no part.
    world.inFastArea = [](const Vector3& point) { return !fastArea || fastArea->hasCellAt(point.x, point.y); };
    LightBearerCombatant::lights.attach = [](Item* item, int red, int green, int blue, float falloff, float radius,
                                             std::uint32_t flags, const Vector3& offset) {
        // Fields not set below keep the defaults of Params; the offset is not one of the fields
        // set and goes to attach separately.
        LightSource::Params params;
        params.red = red;
        params.green = green;
        params.blue = blue;
        params.falloff = falloff;
        params.radius = radius;
        params.flags = flags;
        ItemLights::attach(item, params, offset);
    };
    LightBearerCombatant::lights.remove = [](Item* item) { ItemLights::remove(item); };
}
