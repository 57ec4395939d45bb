/*
 * Connects the NPC activities to the running game by filling the callbacks of the shared
 * ActivityWorld. Activities call these instead of the managers, and the callbacks look up the
 * usecode world, combat system, sounds and movement controllers when they are called. Many do
 * nothing, or answer false, when the manager or NPC part they need is missing. The install has to
 * run before an activity uses the callbacks.
 */
#include "shell/GameActivityWorld.h"

#include "audio/MotionSoundEffectManager.h"
#include "creatures/NPCMovementController.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityWorld.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/HighwayManager.h"
#include "npc/LoiterSounds.h"
#include "npc/PathRequest.h"
#include "scene/CameraController.h"
#include "shell/GameApp.h"
#include "shell/GameSetup.h"
#include "shell/GameUsecodeWorld.h"
#include "talk/ConversationEntryState.h"
#include "usecode/HeadTurning.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/NpcWalks.h"
#include "usecode/TriggerSystem.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"

namespace {

// Sitting down, lying down and getting up slide the body at this speed (units a second).
constexpr float SettleSpeed = 128.0f;

} // namespace

void installGameActivityWorld()
{
    ActivityWorld& world = ActivityWorld::get();
    world.frameMs = [] { return GameUsecodeWorld::instance().frameStep(); };
    world.timeOfDay = [] { return GameUsecodeWorld::instance().timeOfDay(); };
    world.currentMap = [] { return GameUsecodeWorld::instance().currentMap(); };
    world.isMapLoaded = [](int number) {
        // Map 0, the store of what NPCs carry, is loaded from start-up on.
        GameMap* map = gameMapTable ? gameMapTable->findMap(number) : nullptr;
        // A map that is known but not loaded counts as absent, just like an unknown number.
        return map != nullptr && map->loaded;
    };
    world.cameraOverride = [] { return gameApp && gameApp->camera && gameApp->camera->isOverrideActive(); };
    world.cinematic = isCinematicActive;
    world.wrapDelta = [](const Vector3& a, const Vector3& b) {
        // The usecode world answers a - b; the activities ask for b - a.
        return GameUsecodeWorld::instance().wrapDelta(b, a);
    };
    world.startPathfind = [](const PathRequest& request) {
        // Only whether a path search was started is passed on; the object itself is not handed to
        // the activity.
        return startPathfind(request.npc, request.moveMode, request) != nullptr;
    };
    world.walkInDirection = walkForwardStep;
    world.startTurnToAngle = [](int npc, float heading) { startTurnToAngle(npc, nullptr, heading, nullptr, 0); };
    world.lookAtItem = lookAtItem;
    world.lookAtPoint = lookAtPoint;
    world.isHeadTurning = hasHeadLimiter;
    world.talkEvent = [](Item* body, int entryState) {
        // The use runs inside the callback given to the talk code, under the entry state. The
        // callback holds a bare pointer, so the body must still exist when it runs.
        startTalkWithEntryState(entryState, [body] { body->use(nullptr); });
    };
    world.useItem = [](Item* item, Item* user) { item->use(user); };
    world.triggerItem = [](Item* body, int trigger) {
        // An item without a script for the trigger has nothing to run (and a run would still reset
        // the trigger registers).
        if (triggerSystem && TriggerSystem::scriptId(body, trigger) != 0)
            triggerSystem->triggerItem(body, trigger, 0);
    };
    world.removeMotionSounds = [](int npc) {
        if (motionSounds)
            motionSounds->remove(npc, -1);
    };
    world.engageCombatant = [](int npc, int arg) {
        // A missing combat system and an NPC without a combatant both end as null here, and the
        // call does nothing.
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(npc) : nullptr)
            combatant->engage(arg != 0);
    };
    world.playLoiterSound = playLoiterSound;
    world.addTemplateSound = [](int npc, int animation, Item* body, const char* category, const char* templateName) {
        if (motionSounds)
            motionSounds->addTemplateSound(npc, animation, ItemHandle(body), category, templateName, 0, 0);
    };
    world.addCategorySound = [](int npc, int animation, Item* body, const char* category, int soundType) {
        if (motionSounds)
            motionSounds->addCategorySound(npc, animation, ItemHandle(body), category, soundType, 2, 0);
    };
    world.attachPoint = [](Item* thing, int number, Vector3& position) {
        const MeshAttachPoint point(thing, number, 0);
        // When the attachment point is not valid, position is left as the caller had it, so the
        // answer must be checked before it is used.
        if (!point.isValid())
            return false;
        position = point.getPosition();
        return true;
    };
    // First of three calls that belong together. It drops the commands in progress, takes over the
    // animation, hides the shadow and turns collision off before the slide, so the body can move
    // into the furniture without being stopped by it.
    world.settleTo = [](int npc, const Vector3& point) {
        if (QOMovementCon* con = npcwalk::controller(npc)) {
            con->resetCommands(true);
            con->beginAnimationOverride();
            con->hideShadow();
            con->setCollisionOff(true);
            con->moveTo(point, -1, 0, false);
            con->setStepSpeed(SettleSpeed);
        }
    };
    // Slides the body back out at the same speed and turns collision on again. The animation
    // override and the hidden shadow stay in force until endSettle.
    world.rise = [](int npc, const Vector3& point) {
        if (QOMovementCon* con = npcwalk::controller(npc)) {
            con->moveTo(point, -1, 0, false);
            con->setStepSpeed(SettleSpeed);
            con->setCollisionOff(false);
        }
    };
    // Undoes what settleTo set up. It turns collision on itself, so it also serves an NPC that
    // never went through rise.
    world.endSettle = [](int npc) {
        if (QOMovementCon* con = npcwalk::controller(npc)) {
            con->endAnimationOverride();
            con->showShadow();
            con->setCollisionOff(false);
        }
    };
    world.teleport = [](int npc, const Vector3& point) {
        // The target yaw is passed along, so the NPC keeps the heading it was turning to.
        if (QOMovementCon* con = npcwalk::controller(npc))
            con->teleport(point, con->getTargetYaw(), 0.0f, false);
    };
    world.setBed = [](int npc, Item* bed) {
        // Only an NPCMovementController can hold furniture; another kind of controller, or none,
        // makes the cast null and the call is ignored.
        if (auto* con = dynamic_cast<NPCMovementController*>(npcwalk::controller(npc)))
            con->holdFurniture(bed);
    };
    world.fixBounds = [](int npc, bool fixed) {
        // An NPC whose item has no collision object has no bounds to fix or release.
        CollisionObject* object = CollisionObject::ofShownItem(npcwalk::item(npc));
        if (!object)
            return;
        if (fixed)
            object->fixBoundsAroundModel();
        else
            object->releaseFixedBounds();
    };
    // The activities and the highway manager register callbacks of their own, so this one install
    // call sets up both.
    ActivityBase::registerCallbacks();
    HighwayManager::registerCallbacks();
}
