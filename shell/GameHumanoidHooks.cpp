/*
 * Connects the humanoid creature code to sound, camera, NPC records and items by filling its table
 * of hooks once. Each hook looks up the system it needs when called, and an absent one leads to no
 * action or to a neutral result. Walkers arrive as item handles and are turned into NPC records by
 * one shared helper. Footprints are the one larger job: an item is created, shaped and then handed
 * to a fade.
 */
#include "shell/GameHumanoidHooks.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/WorldPoint.h"
#include "creatures/HumanoidHooks.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "motion/collision/CollisionObject.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameUsecodeWorld.h"
#include "usecode/ItemFades.h"
#include "usecode/MeshAttachPoint.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"

namespace {

// The footprint's look: a flat print at 0.7 scale.
constexpr float FootprintScale = 0.7f;
constexpr int FootprintStrengthProperty = 32;
constexpr std::int32_t FadeAndDestroy = 3;
constexpr std::uint32_t FootprintItemFlags = 0x1400;

// An NPC's item type doubles as its record number, so types at or above npcTypeCount have no
// record. An empty handle also gives null, which callers must test.
NPCRecord* npcOf(const ItemHandle& walker)
{
    const Item* item = walker.get();
    return item && item->type() < Type::npcTypeCount ? getNpcRecord(item->type()) : nullptr;
}

void placeFootprint(const FootprintRequest& request)
{
    const ItemHandle print =
        createItemAt(request.type, WorldPoint(request.position), request.orientation, FootprintItemFlags);
    Item* item = print.get();
    // Creation can yield no item; the print is then skipped before anything is set on it or a fade
    // is started.
    if (!item)
        return;
    item->setScale(Vector3(FootprintScale, FootprintScale, FootprintScale), false);
    item->setProperty(FootprintStrengthProperty, request.strength);
    // The fade gets the handle, not the raw pointer, and is started last, once scale and strength
    // are in place.
    startFadeOutItem(FadeAndDestroy, request.fadeMs, print, static_cast<std::uint32_t>(request.fadeValue), 0, 0);
}

} // namespace

void installGameHumanoidHooks()
{
    SkeletonBoneWorld::get().frameMs = [] { return GameUsecodeWorld::instance().frameStep(); };
    HumanoidHooks& hooks = HumanoidHooks::get();
    hooks.playCategorySound = [](const ItemHandle& item, int category) {
        if (soundManager)
            soundManager->playItemSound(item, category, false);
    };
    hooks.startTremor = [](float rise, float fall, int steps) {
        if (gameApp && gameApp->camera)
            gameApp->camera->startTremor(rise, fall, steps);
    };
    hooks.damageNpc = [](const ItemHandle& walker, int amount, std::uint32_t damageBits) {
        // Items that are not NPCs are ignored, so the caller need not check what it is hurting.
        if (NPCRecord* npc = npcOf(walker))
            npc->receiveDamage(amount, Vector3(), 0, damageBits, -1);
    };
    // Without an item store there is no map number, and -1 stands for that.
    hooks.currentMap = [] { return currentItemStore ? currentItemStore->getMapNumber() : -1; };
    // Burning, foul liquid and breath wait while a scripted control holds the camera.
    hooks.cameraScripted = [] { return gameApp && gameApp->camera && gameApp->camera->isScripted(); };
    hooks.placeFootprint = placeFootprint;
    hooks.playNamedSound = [](const ItemHandle& item, const char* sound, const char* set) {
        if (WorldSoundSink::hooks().playItemSound && item.get())
            WorldSoundSink::hooks().playItemSound(item.get(), sound, set, false);
    };
    hooks.loopCategorySound = [](const ItemHandle& item, int category) {
        if (!soundManager)
            return;
        // A negative category means stop. As findSoundCategory returns -1 for an unknown name,
        // passing that result here silences the item instead of starting a loop.
        if (category < 0)
            soundManager->stopItemSound(item);
        else
            soundManager->playItemSound(item, category, true);
    };
    hooks.findSoundCategory = [](const char* name) {
        SfxCategoryRecord record;
        return sfxCategoryFile && sfxCategoryFile->findByName(name, &record) == 0 ? static_cast<int>(record.id) : -1;
    };
    hooks.npcGender = [](const ItemHandle& walker) {
        const NPCRecord* npc = npcOf(walker);
        // Gives 0 for a walker without an NPC record, which the caller cannot tell apart from a
        // stored gender of 0.
        return npc ? static_cast<int>(npc->gender) : 0;
    };
    hooks.findNearestItem = [](Item* from, int type, int radius, int heightBand, int flags) {
        return findNearestItem(from, type, radius, heightBand, flags, nullptr);
    };
    hooks.attachPoint = [](Item* item, int kind, Vector3& position, float& turn) {
        MeshAttachPoint point(item, kind, 0);
        // On failure the position and turn keep the caller's values, so they may be used only
        // after a true result.
        if (!point.isValid())
            return false;
        position = point.getPosition();
        turn = point.getTransform().getRotationZ();
        return true;
    };
    // A body lying in furniture keeps its box fixed around the lying model.
    hooks.rebuildBounds = [](Item* item) {
        if (CollisionObject* object = CollisionObject::ofShownItem(item))
            object->fixBoundsAroundModel();
    };
}
