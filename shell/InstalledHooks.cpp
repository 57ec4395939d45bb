/*
 * Lists the game's hooks by name and reports on stderr those that are still empty. Each entry
 * pairs a printable name with a probe that looks at the live hook when called, so the list stores
 * no hook values and can be asked again later. reportEmptyHooks drives the path: emptyHooks runs
 * the probes, drops the names that are allowed to stay empty, and the rest are printed one to a
 * line. Some probes go through global objects such as gameApp or gumpDispatcher, and answer
 * "empty" while those do not exist.
 */
#include "shell/InstalledHooks.h"

#include <cstdio>
#include <string_view>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "audio/SoundSettings.h"
#include "audio/movie/MoviePlayer.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "creatures/AvatarMoveHooks.h"
#include "creatures/BeastSupport.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/HumanoidHooks.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/humanoid/GoblinCombatant.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "creatures/humanoid/StatueFighterCombatant.h"
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"
#include "creatures/monsters/LightBearerCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "magic/Spell.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/FireRingWatcher.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellFlameThrower.h"
#include "magic/spells/SpellManaBreath.h"
#include "magic/spells/SpellTeleport.h"
#include "magic/spells/WizardEyeHost.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/spaces/EnclosedSpace.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/supports/MovingSupport.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "scene/DrawClock.h"
#include "motion/supports/VehicleHooks.h"
#include "motion/supports/WaypointPath.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/ArmourTable.h"
#include "npc/ArrowWorld.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/AvatarTorch.h"
#include "npc/BreastplateOfRegeneration.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/ContinuousBloodSpurt.h"
#include "npc/CreatureMakers.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/HumanoidCombatant.h"
#include "npc/ItemApproach.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/NpcHudSignal.h"
#include "npc/StrikeZoneDebug.h"
#include "render/GlideRasterizer.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSetup.h"
#include "shell/GameTick.h"
#include "shell/KeymapManager.h"
#include "shell/SaveBlocks.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"
#include "shell/debug/FrameMetrics.h"
#include "talk/TalkHooks.h"
#include "talk/TalkWorld.h"
#include "ui/ContainerGump.h"
#include "ui/ItemGump.h"
#include "ui/ToolbeltGump.h"
#include "usecode/HintManager.h"
#include "usecode/MechanismHooks.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/SpiritReturn.h"
#include "usecode/Torch.h"
#include "usecode/TriggerEffects.h"
#include "world/AreaTable.h"
#include "world/HintSink.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemBodyOps.h"
#include "world/ItemCreation.h"
#include "world/ItemGumpSink.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/ItemPagePool.h"
#include "world/ItemProcess.h"
#include "world/ItemServices.h"
#include "world/NpcPresenceSink.h"
#include "world/NpcRecords.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"

namespace installedhooks {

// Gives the nine WorldView probes in installedHooks their object. It reads gameApp again on each
// call and keeps nothing, so a probe sees the view of that moment. Null comes back both when there
// is no game and when the game has no view, so those probes test the pointer before asking it
// anything, and without a view they answer false.
const WorldView* view()
{
    // The result points to a const view, which limits the probes to its const members, such as
    // hasGhostHook().
    return gameApp ? gameApp->worldView : nullptr;
}

// Whether every block of the processes file passes the test.
template <class Test>
bool everyBlock(Test test)
{
    // This expects SaveBlocks to hold 21 Block members and nothing else. One more block, or
    // another field that makes the struct larger, stops the build here, because a block left out
    // of the list would go untested without a sign. The assertion compares sizes and cannot see
    // the list itself, so the two must be changed together: a 22nd block means writing 22 here and
    // adding its address to the loop.
    static_assert(sizeof(SaveBlocks) == 21 * sizeof(SaveBlocks::Block), "a new block joins the list below");
    // Bound as const, so the addresses taken in the loop point to const blocks and a test can read
    // a block's functions but not replace them.
    const SaveBlocks& b = saveBlocks();
    // The loop goes over the addresses of the members, so no block is copied, and the braced list
    // lives until the loop ends. The first block that fails ends the search. If npcTable had no
    // load function, the load test would pass storyFlags, fail at npcTable and return false with
    // the other 19 not looked at. The order of the list therefore does not change the answer, only
    // how soon a gap is found.
    for (const SaveBlocks::Block* block :
         {&b.storyFlags, &b.npcTable, &b.armour, &b.worldView, &b.camera, &b.fastArea, &b.npcData, &b.interfaceBar,
          &b.lights, &b.weather, &b.magic, &b.physics, &b.movingSupports, &b.highways, &b.hints, &b.combat,
          &b.journalNotes, &b.sound, &b.avatarUse, &b.waves, &b.windows})
        if (!test(*block))
            return false;
    // Reached only when the whole set passes. The answer is one yes or no for all the blocks
    // together, so SaveBlocks::Block::save and SaveBlocks::Block::load each give at most one line
    // in the report. That line does not tell which block has the gap; to find it, look through the
    // blocks one by one.
    return true;
}

// Tells emptyHooks whether a hook is allowed to stay empty. The whole name must match, letter for
// letter: an entry for HumanoidHooks::attachPoint does not excuse VehicleHooks::attachPoint, and
// attachPoint alone excuses neither. An entry that matches no hook is passed over without notice.
// So when a hook is renamed in the table below, its entry among the defaults needs the same
// change, or the hook turns up in the report again.
bool listed(const std::string& name, std::span<const DefaultedHook> defaulted)
{
    // Each entry is put back into the spelling that the macros below give a hook. Table TalkHooks
    // with member clockDay becomes TalkHooks::clockDay, just as HOOK writes it. A nested type
    // keeps its full spelling in the table part, as in SpellArmageddon::Hooks with member
    // playMovie. A plain variable such as activityAttachPoint has no table, so its member text is
    // compared alone; joining it to an empty table would put a leading :: in front and the match
    // would fail.
    for (const DefaultedHook& hook : defaulted)
        if (name == (std::string_view(hook.table).empty() ? std::string(hook.member)
                                                           : std::string(hook.table) + "::" + hook.member))
            return true;
    // Every name ends up here when the list of defaults is empty, so without defaults no empty
    // hook is excused.
    return false;
}

} // namespace installedhooks

// A member of a hook table reached through access; a variable or static member by its name; a hook
// asked through its class; a hook that holds a default of its own.
#define HOOK(table, access, member) {#table "::" #member, [] { return (access).member != nullptr; }}
// The name serves both as text and as code, so renaming the variable stops the build until its
// entry follows. The lambda captures nothing, which works because these are static members or
// namespace variables, and it compares with null when it is called, not when the table is built.
// HOOK above shares this for its member and access arguments only. Its table argument is used as
// text alone, so the compiler does not check that it agrees with the object being read.
#define STATIC_HOOK(name) {#name, [] { return name != nullptr; }}
// Only the text of the first argument is used, so it can name something this code does not touch:
// GumpDispatcher::focusHandler_ is what gets printed, while hasFocusHandler() is what runs. The
// compiler does not compare the two, so keep them in step by hand. The cast turns a pointer, a
// flag or a callable object into a plain bool, even where the conversion is explicit and a bare
// return would not compile. The filled expression runs afresh at each call, so a null check in
// front of && guards what follows it every time.
#define ASKED(name, filled) {#name, []() -> bool { return static_cast<bool>(filled); }}
// With a null in place of the probe, emptyHooks passes over the entry, so it is not reported
// whatever the hook holds. What the entry does is keep the name in the list that installedHooks
// returns. The name is text only, and a rename elsewhere goes unnoticed by the compiler. If such a
// hook ever loses its default, move its entry to one of the other forms, because under this one an
// unset hook stays silent.
#define OWN_DEFAULT(name) {#name, nullptr}

// Gives out the table that reportEmptyHooks checks. Nothing finds hooks by itself, so a new hook
// is covered only once it has an entry here, and a new member of a hook table needs its own line
// even when the rest of that table is already listed. Calling this runs no probe and touches none
// of the game's objects, so the list can be fetched before they exist; only calling an entry's
// filled function looks at the game.
std::span<const InstalledHook> installedHooks()
{
    // Static, so the entries outlive the call. The access text is evaluated inside each probe, so
    // an entry whose owner may be missing must guard itself: gumpDispatcher is tested before its
    // clock is read, and the LightItemHooks entries turn to a fresh LightItemHooks{} when there is
    // no light manager, which gives the probe an object to read in place of a null pointer. Equal
    // member names, such as attachPoint in HumanoidHooks, VehicleHooks and ActivityWorld, are told
    // apart by the table part. The order of the entries is the order of the report.
    static const InstalledHook hooks[] = {
        ASKED(GameMapContext::timeOfDay, gameMapTable && gameMapTable->context().timeOfDay),
        ASKED(GumpDispatcher::clock, gumpDispatcher && gumpDispatcher->clock),
        ASKED(GumpDispatcher::focusHandler_, gumpDispatcher && gumpDispatcher->hasFocusHandler()),
        ASKED(gumps::bitmapSource, gumps::hasBitmapSource()),
        HOOK(SoundSettings, soundSettings, tickCount),
        HOOK(SoundSettings, soundSettings, timeOfDay),
        HOOK(SoundSettings, soundSettings, storeSetting),
        HOOK(SoundSettings, soundSettings, readStoredSetting),
        HOOK(MovieHost, movieHost, sleepRasterizer),
        HOOK(MovieHost, movieHost, wakeRasterizer),
        HOOK(MovieHost, movieHost, setMovieDisplay),
        HOOK(MovieHost, movieHost, takePointerCapture),
        HOOK(MovieHost, movieHost, restorePointerCapture),
        HOOK(MovieHost, movieHost, presentFrame),
        ASKED(logSink, hasLogSink()),
        HOOK(CrashReportHooks, crashReportHooks(), releaseWorldView),
        HOOK(CrashReportHooks, crashReportHooks(), avatarLocation),
        ASKED(FileProblems::sink, FileProblems::hasSink()),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), readBreath),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), setAir),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), showBreathDisplay),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), poisonAvatar),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), spellActive),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), armourDefence),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), bestArmourTotal),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), capsLockOn),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), shiftHeld),
        HOOK(AvatarMoveHooks, AvatarMoveHooks::get(), heldByScript),
        STATIC_HOOK(beast::tickSource),
        STATIC_HOOK(BlorpleMovementController::storyFlag),
        HOOK(HumanoidHooks, HumanoidHooks::get(), damageNpc),
        HOOK(HumanoidHooks, HumanoidHooks::get(), currentMap),
        HOOK(HumanoidHooks, HumanoidHooks::get(), cameraScripted),
        HOOK(HumanoidHooks, HumanoidHooks::get(), placeFootprint),
        HOOK(HumanoidHooks, HumanoidHooks::get(), playNamedSound),
        HOOK(HumanoidHooks, HumanoidHooks::get(), loopCategorySound),
        HOOK(HumanoidHooks, HumanoidHooks::get(), findSoundCategory),
        HOOK(HumanoidHooks, HumanoidHooks::get(), npcGender),
        HOOK(HumanoidHooks, HumanoidHooks::get(), findNearestItem),
        HOOK(HumanoidHooks, HumanoidHooks::get(), attachPoint),
        HOOK(HumanoidHooks, HumanoidHooks::get(), playCategorySound),
        HOOK(HumanoidHooks, HumanoidHooks::get(), startTremor),
        HOOK(HumanoidHooks, HumanoidHooks::get(), rebuildBounds),
        STATIC_HOOK(HintSink::addItem),
        STATIC_HOOK(ItemHandleTable::fatalErrorBox),
        STATIC_HOOK(MapItemStore::closeGumpsOf),
        STATIC_HOOK(RoamingCombatant::tickCount),
        STATIC_HOOK(RoamingCombatant::areaDamage),
        STATIC_HOOK(RoamingCombatant::worldTime),
        STATIC_HOOK(RoamingCombatant::spellRow),
        STATIC_HOOK(RoamingCombatant::castSpell),
        STATIC_HOOK(GoblinCombatant::tickCount),
        STATIC_HOOK(LicheCombatant::tickCount),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), frameMs),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), nodePose),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), modelPose),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), moveItem),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), hideBody),
        HOOK(SkeletonBoneWorld, SkeletonBoneWorld::get(), placeNpc),
        STATIC_HOOK(StatueFighterCombatant::visibleFromView),
        STATIC_HOOK(TriggerOnAvatarCombatant::runTrigger),
        HOOK(LightBearerLights, LightBearerCombatant::lights, attach),
        HOOK(LightBearerLights, LightBearerCombatant::lights, remove),
        HOOK(MonsterWorld, MonsterWorld::get(), sweep),
        HOOK(MonsterWorld, MonsterWorld::get(), tremor),
        HOOK(MonsterWorld, MonsterWorld::get(), attachLook),
        HOOK(MonsterWorld, MonsterWorld::get(), detachLook),
        HOOK(MonsterWorld, MonsterWorld::get(), nodePosition),
        HOOK(MonsterWorld, MonsterWorld::get(), inFastArea),
        STATIC_HOOK(MonsterCombatant::tickCount),
        OWN_DEFAULT(SpellEffectStarter::itemToItemStarter),
        OWN_DEFAULT(SpellEffectStarter::atItemStarter),
        OWN_DEFAULT(SpellEffectStarter::itemToPointStarter),
        OWN_DEFAULT(SpellEffectStarter::velocitySource),
        OWN_DEFAULT(SpellEffectStarter::itemToItemAtStarter),
        ASKED(Spell::viewSource, Spell::hasViewSource()),
        ASKED(ArmourWearer::fireWalkingHook, ArmourWearer::hasFireWalkingHook()),
        OWN_DEFAULT(FireRingWatcher::targetCollector),
        HOOK(GreatSpellServices, GreatSpellServices::get(), lockSaving),
        HOOK(GreatSpellServices, GreatSpellServices::get(), shakeCamera),
        HOOK(GreatSpellServices, GreatSpellServices::get(), resetCamera),
        HOOK(GreatSpellServices, GreatSpellServices::get(), collectTargets),
        HOOK(SpellArmageddon::Hooks, SpellArmageddon::boundHooks(), lockSaving),
        HOOK(SpellArmageddon::Hooks, SpellArmageddon::boundHooks(), playMovie),
        HOOK(SpellFlameThrower::Camera, SpellFlameThrower::boundCamera(), isScripted),
        HOOK(SpellFlameThrower::Camera, SpellFlameThrower::boundCamera(), begin),
        HOOK(SpellFlameThrower::Camera, SpellFlameThrower::boundCamera(), end),
        HOOK(SpellFlameThrower::Camera, SpellFlameThrower::boundCamera(), selection),
        OWN_DEFAULT(SpellManaBreath::swimTest),
        OWN_DEFAULT(SpellTeleport::cameraSource),
        OWN_DEFAULT(SpellTeleport::spotProbe),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), setHudMode),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), showHudSlots),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), setScripted),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), holdSaving),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), steer),
        HOOK(WizardEyeHost::Hooks, WizardEyeHost::boundHooks(), restoreAvatarControl),
        ASKED(QOAnimCon::tickSource, QOAnimCon::hasTickSource()),
        ASKED(QOAnimCon::modelSource, QOAnimCon::hasModelSource()),
        HOOK(CameraEffectHooks, CameraEffectHooks::get(), gameView),
        HOOK(CameraEffectHooks, CameraEffectHooks::get(), avatar),
        HOOK(CameraEffectHooks, CameraEffectHooks::get(), poisoned),
        HOOK(CameraEffectHooks, CameraEffectHooks::get(), overlay),
        HOOK(CameraEffectHooks, CameraEffectHooks::get(), now),
        ASKED(CollisionWorld::contactHandler_, CollisionWorld::contactEventHandler()),
        ASKED(CollisionObject::standingOnCharacter, CollisionObject::hasStandingOnCharacter()),
        ASKED(QOMovementCon::tickSource, QOMovementCon::hasTickSource()),
        ASKED(QOMovementCon::controllerLookup, QOMovementCon::hasControllerLookup()),
        ASKED(QOMovementCon::footstepPlayer, QOMovementCon::hasFootstepPlayer()),
        ASKED(QOMovementCon::cameraOverride, QOMovementCon::hasCameraOverrideCheck()),
        OWN_DEFAULT(ItemPhysicsBody::itemMover),
        OWN_DEFAULT(ItemDisturbance::disturbanceClock),
        ASKED(EnclosedSpace::messageSink, EnclosedSpace::hasMessageSink()),
        ASKED(EnclosedSpaceSystem::typeBounds_, enclosedSpaceSystem && enclosedSpaceSystem->hasTypeBounds()),
        ASKED(MovingSupport::logHook, MovingSupport::hasLogHook()),
        ASKED(NewFloatingLanthorn::tickSource, NewFloatingLanthorn::hasTickSource()),
        ASKED(DrawClock::tickSource, DrawClock::hasTickSource()),
        HOOK(VehicleHooks, VehicleHooks::get(), setControlledObject),
        HOOK(VehicleHooks, VehicleHooks::get(), setHudMode),
        HOOK(VehicleHooks, VehicleHooks::get(), showHudSlots),
        HOOK(VehicleHooks, VehicleHooks::get(), setHudShown),
        HOOK(VehicleHooks, VehicleHooks::get(), viewMode),
        HOOK(VehicleHooks, VehicleHooks::get(), cameraYaw),
        HOOK(VehicleHooks, VehicleHooks::get(), setCameraYaw),
        HOOK(VehicleHooks, VehicleHooks::get(), cameraLimits),
        HOOK(VehicleHooks, VehicleHooks::get(), setCameraLimits),
        HOOK(VehicleHooks, VehicleHooks::get(), startScriptedCamera),
        HOOK(VehicleHooks, VehicleHooks::get(), scriptedCameraRunning),
        HOOK(VehicleHooks, VehicleHooks::get(), endScriptedCamera),
        HOOK(VehicleHooks, VehicleHooks::get(), pushMusic),
        HOOK(VehicleHooks, VehicleHooks::get(), popMusic),
        HOOK(VehicleHooks, VehicleHooks::get(), setGlobalFlag),
        HOOK(VehicleHooks, VehicleHooks::get(), npcItem),
        HOOK(VehicleHooks, VehicleHooks::get(), attachPoint),
        HOOK(VehicleHooks, VehicleHooks::get(), moveItemToward),
        HOOK(VehicleHooks, VehicleHooks::get(), findNearestItem),
        HOOK(VehicleHooks, VehicleHooks::get(), fireMissile),
        ASKED(WaypointPath::triggerHook, WaypointPath::hasTriggerHook()),
        HOOK(ActivityWorld, ActivityWorld::get(), frameMs),
        HOOK(ActivityWorld, ActivityWorld::get(), timeOfDay),
        HOOK(ActivityWorld, ActivityWorld::get(), currentMap),
        HOOK(ActivityWorld, ActivityWorld::get(), isMapLoaded),
        HOOK(ActivityWorld, ActivityWorld::get(), cameraOverride),
        HOOK(ActivityWorld, ActivityWorld::get(), cinematic),
        HOOK(ActivityWorld, ActivityWorld::get(), wrapDelta),
        HOOK(ActivityWorld, ActivityWorld::get(), startPathfind),
        HOOK(ActivityWorld, ActivityWorld::get(), walkInDirection),
        HOOK(ActivityWorld, ActivityWorld::get(), startTurnToAngle),
        HOOK(ActivityWorld, ActivityWorld::get(), lookAtItem),
        HOOK(ActivityWorld, ActivityWorld::get(), lookAtPoint),
        HOOK(ActivityWorld, ActivityWorld::get(), isHeadTurning),
        HOOK(ActivityWorld, ActivityWorld::get(), talkEvent),
        HOOK(ActivityWorld, ActivityWorld::get(), useItem),
        HOOK(ActivityWorld, ActivityWorld::get(), triggerItem),
        HOOK(ActivityWorld, ActivityWorld::get(), removeMotionSounds),
        HOOK(ActivityWorld, ActivityWorld::get(), engageCombatant),
        HOOK(ActivityWorld, ActivityWorld::get(), addTemplateSound),
        HOOK(ActivityWorld, ActivityWorld::get(), addCategorySound),
        HOOK(ActivityWorld, ActivityWorld::get(), attachPoint),
        HOOK(ActivityWorld, ActivityWorld::get(), settleTo),
        HOOK(ActivityWorld, ActivityWorld::get(), rise),
        HOOK(ActivityWorld, ActivityWorld::get(), endSettle),
        HOOK(ActivityWorld, ActivityWorld::get(), teleport),
        HOOK(ActivityWorld, ActivityWorld::get(), setBed),
        HOOK(ActivityWorld, ActivityWorld::get(), fixBounds),
        HOOK(ActivityWorld, ActivityWorld::get(), playLoiterSound),
        STATIC_HOOK(activityFastAreaCell),
        OWN_DEFAULT(armourtable::modelSource),
        OWN_DEFAULT(armourtable::avatarModel),
        HOOK(ArmourBonusHooks, armourBonusHooks, setBarAvailable),
        HOOK(ArmourBonusHooks, armourBonusHooks, setPoisonProof),
        HOOK(ArmourBonusHooks, armourBonusHooks, setJumpLimits),
        HOOK(ArmourBonusHooks, armourBonusHooks, setSpecialTravel),
        HOOK(ArmourBonusHooks, armourBonusHooks, setHelmetLight),
        HOOK(ArmourBonusHooks, armourBonusHooks, currentMap),
        HOOK(ArrowWorld, ArrowWorld::get(), frameMs),
        HOOK(ArrowWorld, ArrowWorld::get(), sweep),
        HOOK(ArrowWorld, ArrowWorld::get(), burst),
        HOOK(ArrowWorld, ArrowWorld::get(), damageItem),
        HOOK(ArrowWorld, ArrowWorld::get(), stick),
        HOOK(ArrowWorld, ArrowWorld::get(), fadeOut),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, attackHoldDuration),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, resolveCallback),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, spellTargetMode),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, spellRowFlags),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, castSpell),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, beginTargeting),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, endTargeting),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, selectedItem),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, pokeTopGump),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, setCastLock),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, endActiveSpells),
        HOOK(AvatarCombatantServices, AvatarCombatant::services, createItemAt),
        HOOK(AvatarDeathServices, AvatarDeathProcess::services, setCastLock),
        HOOK(AvatarDeathServices, AvatarDeathProcess::services, disableGameView),
        HOOK(AvatarDeathServices, AvatarDeathProcess::services, hideHud),
        HOOK(AvatarDeathServices, AvatarDeathProcess::services, frameTime),
        HOOK(AvatarDeathServices, AvatarDeathProcess::services, openJournal),
        STATIC_HOOK(AvatarTorch::tickCount),
        STATIC_HOOK(AvatarTorch::bearerTravelType),
        STATIC_HOOK(BreastplateOfRegeneration::frameMs),
        STATIC_HOOK(CombatSystem::itemAreaDamage),
        STATIC_HOOK(CombatSystem::weaponSound),
        STATIC_HOOK(CombatSystem::cameraOverride),
        STATIC_HOOK(CombatSystem::tickCount),
        HOOK(CombatantItemFades, Combatant::itemFades, fadeIn),
        HOOK(CombatantItemFades, Combatant::itemFades, fadeOut),
        HOOK(CombatantItemFades, Combatant::itemFades, dropTreasure),
        HOOK(CombatantItemFades, Combatant::itemFades, placeDropped),
        STATIC_HOOK(Combatant::containerGumpOpen),
        ASKED(Combatant::beeLineStarter, Combatant::hasBeeLineStarter()),
        STATIC_HOOK(ContinuousBloodSpurt::tickCount),
        STATIC_HOOK(CreatureMakers::combatant),
        STATIC_HOOK(CreatureMakers::createMovesys),
        STATIC_HOOK(CreatureMakers::attachMovementCon),
        STATIC_HOOK(CreatureMakers::destroyMovementCon),
        STATIC_HOOK(CreatureSpellCaster::spellRow),
        STATIC_HOOK(CreatureSpellCaster::isSpellActive),
        STATIC_HOOK(CreatureSpellCaster::cast),
        STATIC_HOOK(HumanoidCombatant::avatarAim),
        STATIC_HOOK(HumanoidCombatant::refreshContainers),
        ASKED(HumanoidCombatant::arrowLauncher, HumanoidCombatant::hasArrowLauncher()),
        ASKED(HumanoidCombatant::spellPayment, HumanoidCombatant::hasSpellPayment()),
        ASKED(HumanoidCombatant::naturalStrike, HumanoidCombatant::hasNaturalStrike()),
        ASKED(HumanoidCombatant::weaponStrike, HumanoidCombatant::hasWeaponStrike()),
        STATIC_HOOK(activityAttachPoint),
        OWN_DEFAULT(NPCRecord::equipmentModelSource),
        OWN_DEFAULT(NPCRecord::shownBody),
        STATIC_HOOK(NPCRecord::takeIntoInventory),
        HOOK(NPCRecord::EquipEffectPort, NPCRecord::equipEffectPort(), worldEffectAtItem),
        HOOK(NPCRecord::EquipEffectPort, NPCRecord::equipEffectPort(), worldEffectAtPoint),
        HOOK(NPCRecord::EquipEffectPort, NPCRecord::equipEffectPort(), stopWorldEffect),
        HOOK(NPCRecord::EquipEffectPort, NPCRecord::equipEffectPort(), lightTorch),
        HOOK(NPCRecord::EquipEffectPort, NPCRecord::equipEffectPort(), putOutTorch),
        STATIC_HOOK(NPCRecord::storyFlag),
        OWN_DEFAULT(NewPathfinder::walkerSource),
        STATIC_HOOK(NpcHud::signal),
        STATIC_HOOK(StrikeZoneDebug::tickCount),
        HOOK(GlideRasterizer::GameHooks, GlideRasterizer::gameHooks(), readGamma),
        HOOK(GlideRasterizer::GameHooks, GlideRasterizer::gameHooks(), writeGamma),
        OWN_DEFAULT(CameraController::randomSource),
        ASKED(CameraController::scriptedCameraLoader, CameraController::hasScriptedCameraLoader()),
        ASKED(Element::headerReader, Element::hasHeaderReader()),
        ASKED(Element::bodyRemover, Element::hasBodyRemover()),
        ASKED(Element::animationRelease, Element::hasAnimationRelease()),
        ASKED(Element::destroyObserver, Element::hasDestroyObserver()),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), isLive),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), position),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), orientation),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), elementItemType),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), waterLevelAt),
        HOOK(LightItemHooks, (lightManager ? lightManager->itemHooks() : LightItemHooks{}), terrainColourScale),
        HOOK(LightSource::RowCounting, LightSource::boundRowCounting(), take),
        HOOK(LightSource::RowCounting, LightSource::boundRowCounting(), drop),
        ASKED(WorldView::avatarPosition_, installedhooks::view() && installedhooks::view()->hasAvatarPosition()),
        ASKED(WorldView::ghostHook_, installedhooks::view() && installedhooks::view()->hasGhostHook()),
        ASKED(WorldView::modelVisible_, installedhooks::view() && installedhooks::view()->hasModelVisibility()),
        ASKED(WorldView::animationSwitch_, installedhooks::view() && installedhooks::view()->hasAnimationSwitch()),
        ASKED(WorldView::beforeWorld_, installedhooks::view() && installedhooks::view()->hasBeforeWorld()),
        ASKED(WorldView::beforeStill_, installedhooks::view() && installedhooks::view()->hasBeforeStillScene()),
        ASKED(WorldView::stillSceneLitByWorld_, installedhooks::view() && installedhooks::view()->hasStillSceneLitByWorld()),
        ASKED(WorldView::debugDrawing_, installedhooks::view() && installedhooks::view()->hasDebugDrawing()),
        ASKED(WorldView::hasCylinder_, installedhooks::view() && installedhooks::view()->hasCollisionCylinderHook()),
        ASKED(GameSetup::managerObserver, GameSetup::hasManagerObserver()),
        ASKED(SaveRoundTrip::afterLoad, SaveRoundTrip::hasAfterLoad()),
        OWN_DEFAULT(GameTick::multimediaTime),
        OWN_DEFAULT(GameTick::tickCount),
        OWN_DEFAULT(partclocks::current),
        STATIC_HOOK(pauseJournalOpener),
        ASKED(SaveBlocks::Block::save,
              installedhooks::everyBlock([](const SaveBlocks::Block& block) { return block.save != nullptr; })),
        ASKED(SaveBlocks::Block::load,
              installedhooks::everyBlock([](const SaveBlocks::Block& block) { return block.load != nullptr; })),
        OWN_DEFAULT(SaveGameManager::messageSink),
        OWN_DEFAULT(SaveGameManager::fatalHandler),
        HOOK(FrameMetrics, frameMetrics, readClips),
        HOOK(FrameMetrics, frameMetrics, metricsGump),
        HOOK(TalkHooks, talkHooks(), appendDiaryLine),
        HOOK(TalkHooks, talkHooks(), openMerchantBuyPage),
        HOOK(TalkHooks, talkHooks(), openMerchantSellPage),
        HOOK(TalkHooks, talkHooks(), hasGoodsForMerchant),
        HOOK(TalkHooks, talkHooks(), barElementAvailable),
        HOOK(TalkHooks, talkHooks(), enableMap),
        HOOK(TalkHooks, talkHooks(), playPickupSound),
        HOOK(TalkHooks, talkHooks(), triggerItem),
        HOOK(TalkHooks, talkHooks(), runTriggerEffect),
        HOOK(TalkHooks, talkHooks(), scriptedCamera),
        HOOK(TalkHooks, talkHooks(), clockTimeOfDay),
        HOOK(TalkHooks, talkHooks(), clockDay),
        HOOK(TalkHooks, talkHooks(), dropNearAvatar),
        HOOK(TalkHooks, talkHooks(), startSpiritReturn),
        HOOK(TalkWorld, TalkWorld::get(), frameMs),
        HOOK(TalkWorld, TalkWorld::get(), currentMap),
        HOOK(TalkWorld, TalkWorld::get(), inFastArea),
        HOOK(TalkWorld, TalkWorld::get(), outsideCurrentStore),
        HOOK(TalkWorld, TalkWorld::get(), wrapDelta),
        HOOK(TalkWorld, TalkWorld::get(), itemPosition),
        HOOK(TalkWorld, TalkWorld::get(), stopAvatar),
        HOOK(TalkWorld, TalkWorld::get(), setCameraMode),
        HOOK(TalkWorld, TalkWorld::get(), lookAtItem),
        HOOK(TalkWorld, TalkWorld::get(), endLookAt),
        HOOK(TalkWorld, TalkWorld::get(), setPlayerControl),
        HOOK(TalkWorld, TalkWorld::get(), setViewScripted),
        HOOK(TalkWorld, TalkWorld::get(), pointerMode),
        HOOK(TalkWorld, TalkWorld::get(), setPointerMode),
        HOOK(TalkWorld, TalkWorld::get(), cursorPosition),
        HOOK(TalkWorld, TalkWorld::get(), setCursorPosition),
        HOOK(TalkWorld, TalkWorld::get(), resyncPointer),
        HOOK(TalkWorld, TalkWorld::get(), setMusicScale),
        HOOK(TalkWorld, TalkWorld::get(), setConversationListener),
        HOOK(TalkWorld, TalkWorld::get(), setListenerSwitches),
        HOOK(TalkWorld, TalkWorld::get(), hudExists),
        HOOK(TalkWorld, TalkWorld::get(), setHudMode),
        HOOK(TalkWorld, TalkWorld::get(), setHudSlots),
        HOOK(TalkWorld, TalkWorld::get(), takeDiaryUpdate),
        HOOK(TalkWorld, TalkWorld::get(), signalDiaryUpdate),
        HOOK(TalkWorld, TalkWorld::get(), setActiveConversation),
        HOOK(TalkWorld, TalkWorld::get(), activeConversation),
        HOOK(TalkWorld, TalkWorld::get(), closeItemGumps),
        HOOK(TalkWorld, TalkWorld::get(), setEnemy),
        HOOK(TalkWorld, TalkWorld::get(), enterCombat),
        HOOK(TalkWorld, TalkWorld::get(), scriptedCameraRunning),
        HOOK(TalkWorld, TalkWorld::get(), startScriptedCamera),
        HOOK(TalkWorld, TalkWorld::get(), followUpScriptedCamera),
        HOOK(TalkWorld, TalkWorld::get(), startReturnCamera),
        HOOK(TalkWorld, TalkWorld::get(), setCameraRestoreControl),
        HOOK(TalkWorld, TalkWorld::get(), finishScriptedCamera),
        HOOK(TalkWorld, TalkWorld::get(), restoreScriptedCameraState),
        HOOK(TalkWorld, TalkWorld::get(), viewCameraPosition),
        HOOK(TalkWorld, TalkWorld::get(), segmentBlocked),
        HOOK(TalkWorld, TalkWorld::get(), modelHeight),
        HOOK(TalkWorld, TalkWorld::get(), itemHeading),
        HOOK(TalkWorld, TalkWorld::get(), controllerHeading),
        HOOK(TalkWorld, TalkWorld::get(), startTurnToAngle),
        HOOK(TalkWorld, TalkWorld::get(), ridesSupport),
        HOOK(TalkWorld, TalkWorld::get(), startItemCamera),
        HOOK(TalkWorld, TalkWorld::get(), fadeItem),
        HOOK(TalkWorld, TalkWorld::get(), lookAtPoint),
        HOOK(TalkWorld, TalkWorld::get(), setHeadTurnRate),
        HOOK(TalkWorld, TalkWorld::get(), playTemplateSound),
        HOOK(TalkWorld, TalkWorld::get(), avatarSteersShip),
        HOOK(TalkWorld, TalkWorld::get(), showSpeechText),
        HOOK(TalkWorld, TalkWorld::get(), showVoicedText),
        HOOK(TalkWorld, TalkWorld::get(), showChoiceBox),
        HOOK(TalkWorld, TalkWorld::get(), showTextEntry),
        HOOK(TalkWorld, TalkWorld::get(), showsText),
        HOOK(TalkWorld, TalkWorld::get(), setTalking),
        HOOK(TalkWorld, TalkWorld::get(), startRestoration),
        HOOK(TalkWorld, TalkWorld::get(), releaseCameraHold),
        HOOK(TalkWorld, TalkWorld::get(), makeSkygateInput),
        HOOK(TalkWorld, TalkWorld::get(), hasSpeechSample),
        HOOK(TalkWorld, TalkWorld::get(), speechPlaying),
        HOOK(TalkWorld, TalkWorld::get(), playSpeech),
        HOOK(TalkWorld, TalkWorld::get(), stopSpeech),
        HOOK(TalkWorld, TalkWorld::get(), enableAudio),
        HOOK(TalkWorld, TalkWorld::get(), enableText),
        HOOK(TalkWorld, TalkWorld::get(), enableConvoReplies),
        HOOK(TalkWorld, TalkWorld::get(), languageIsEnglish),
        HOOK(TalkWorld, TalkWorld::get(), currentAnimation),
        HOOK(TalkWorld, TalkWorld::get(), idleAnimation),
        HOOK(TalkWorld, TalkWorld::get(), hasAnimationController),
        HOOK(TalkWorld, TalkWorld::get(), movementIdle),
        HOOK(TalkWorld, TalkWorld::get(), startAnimation),
        HOOK(TalkWorld, TalkWorld::get(), clearAnimationCallback),
        HOOK(TalkWorld, TalkWorld::get(), restartIdleAnimation),
        STATIC_HOOK(ContainerGump::updatePointerMode),
        STATIC_HOOK(ItemGump::worldDrag),
        STATIC_HOOK(inventoryOwner),
        STATIC_HOOK(ToolbeltGump::currentBelt),
        OWN_DEFAULT(HintManager::sightTest),
        HOOK(MechanismHooks, MechanismHooks::get(), fireTrigger),
        HOOK(MechanismHooks, MechanismHooks::get(), startCamera),
        HOOK(MechanismHooks, MechanismHooks::get(), changeMapTo),
        HOOK(MechanismHooks, MechanismHooks::get(), stopEffect),
        HOOK(MechanismHooks, MechanismHooks::get(), itemInHand),
        HOOK(MechanismHooks, MechanismHooks::get(), openTextEntry),
        HOOK(MechanismHooks, MechanismHooks::get(), startGateEffect),
        HOOK(MechanismHooks, MechanismHooks::get(), canVoice),
        HOOK(MechanismHooks, MechanismHooks::get(), playSpeech),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), camera),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), stopAvatar),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), setViewScripted),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), holdInput),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), restoreInput),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), avatarScriptHeld),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), setHudMode),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), showHudSlots),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), setCutsceneListener),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), refreshFastArea),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), updateFastArea),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), realFrameMs),
        HOOK(ScriptedCameraHooks, ScriptedCameraHooks::get(), createEyeEffect),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), avatarReady),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), beginShowing),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), endShowing),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), displayPoint),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), clipDistances),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), setClipDistances),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), startCamera),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), endCamera),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), addWeatherItem),
        HOOK(SpecialTreasureHooks, SpecialTreasureHooks::get(), removeWeatherItem),
        HOOK(SpiritReturnHooks, SpiritReturnHooks::get(), moveNpc),
        HOOK(SpiritReturnHooks, SpiritReturnHooks::get(), setUseBlock),
        HOOK(SpiritReturnHooks, SpiritReturnHooks::get(), lockSaving),
        HOOK(SpiritReturnHooks, SpiritReturnHooks::get(), startConversation),
        OWN_DEFAULT(Torch::clockSource),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), relightView),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), setViewRoll),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), avatarInCombat),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), pressCombatKey),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), takeBelongings),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), returnBelongings),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), clearInventory),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), takeHelm),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), leaveHelm),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), openJournal),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), setInterfaceSounds),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), seatOnMount),
        HOOK(TriggerEffectHooks, TriggerEffectHooks::get(), shrineStep),
        ASKED(AreaTable::avatarPosition, areaTable && areaTable->avatarPosition),
        ASKED(AreaTable::runMarkerScript, areaTable && areaTable->runMarkerScript),
        HOOK(ItemBodyOps, ItemBodyOps::get(), sweep),
        HOOK(ItemBodyOps, ItemBodyOps::get(), fitsAt),
        HOOK(ItemBodyOps, ItemBodyOps::get(), centre),
        HOOK(ItemBodyOps, ItemBodyOps::get(), contactCount),
        HOOK(ItemBodyOps, ItemBodyOps::get(), probeBelow),
        HOOK(ItemBodyOps, ItemBodyOps::get(), touchSupport),
        HOOK(ItemBodyOps, ItemBodyOps::get(), ignorePair),
        HOOK(ItemBodyOps, ItemBodyOps::get(), addRider),
        HOOK(ItemBodyOps, ItemBodyOps::get(), queueRiderLink),
        HOOK(ItemBodyOps, ItemBodyOps::get(), canPlace),
        HOOK(ItemBodyOps, ItemBodyOps::get(), prepareFit),
        HOOK(ItemBodyOps, ItemBodyOps::get(), settle),
        HOOK(ItemBodyOps, ItemBodyOps::get(), motionItem),
        HOOK(ItemBodyOps, ItemBodyOps::get(), copyRegion),
        ASKED(shapeFitTest, hasShapeFitTest()),
        ASKED(ItemHandleTable::storeLookup, ItemHandleTable::hasStoreLookup()),
        ASKED(ItemPagePool::playingQuery, ItemPagePool::hasPlayingQuery()),
        ASKED(Item::overlapTest, Item::hasOverlapTest()),
        ASKED(ItemProcess::currentMapSource, ItemProcess::hasCurrentMapSource()),
        ASKED(ItemProcess::tintFunction, ItemProcess::hasTintFunction()),
        HOOK(ItemServices, ItemServices::get(), approachAndUse),
        HOOK(ItemServices, ItemServices::get(), dispatchEvent),
        HOOK(ItemServices, ItemServices::get(), playAutoUseSound),
        HOOK(ItemServices, ItemServices::get(), cameraScripted),
        HOOK(ItemGumpSink::Hooks, ItemGumpSink::hooks(), hide),
        HOOK(ItemGumpSink::Hooks, ItemGumpSink::hooks(), show),
        HOOK(ItemServices, ItemServices::get(), selected),
        HOOK(ItemServices, ItemServices::get(), forgetSelection),
        HOOK(NpcPresenceSink::Hooks, NpcPresenceSink::hooks(), entered),
        HOOK(NpcPresenceSink::Hooks, NpcPresenceSink::hooks(), left),
        HOOK(NpcPresenceSink::Hooks, NpcPresenceSink::hooks(), placeMapNpcs),
        HOOK(NpcPresenceSink::Hooks, NpcPresenceSink::hooks(), relocated),
        ASKED(NpcRecords::recordSource, NpcRecords::hasRecordSource()),
        ASKED(NpcRecords::worldItemSource, NpcRecords::hasWorldItemSource()),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), createItemBody),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), bodyMoved),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), removeBody),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), createTerrainBody),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), rebindItem),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), sortIfNeeded),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), setMap),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), contactPass),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), placedByPose),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), assignRegion),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), setVelocity),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), setSolid),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), releaseMotion),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), refreshShape),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), setPairDiscovery),
        HOOK(PhysicsBodySink::Hooks, PhysicsBodySink::hooks(), createBoxBody),
        ASKED(Type::usecodeTableBuilder, Type::hasUsecodeTableBuilder()),
        ASKED(UsecodeEventSink::handler_, UsecodeEventSink::handler()),
        ASKED(UsecodeEventSink::contactHandler_, UsecodeEventSink::contactHandler()),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), itemEntered),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), removeItemSounds),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), update),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), playAmbient),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), removePositionalSound),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), playItemSound),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), playItemSoundForType),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), stopItemSound),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), itemSoundPlaying),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), loadItemTemplate),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), setItemSoundVolume),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), setItemSoundPitch),
        HOOK(WorldSoundSink::Hooks, WorldSoundSink::hooks(), setItemSoundFlag),
        ASKED(FastArea::keptItemsSource_, fastArea && fastArea->hasKeptItemsSource()),
    };
    // The span takes its length from the array, so there is no count to keep up when an entry is
    // added or removed. It points at the static array and copies nothing. The entries are const,
    // so callers share one list and cannot change it for each other.
    return hooks;
}

#undef HOOK
#undef STATIC_HOOK
#undef ASKED
#undef OWN_DEFAULT

// Checks whatever lists it is given, so it can be run over a few entries made by hand as well as
// over the full table. Names come back in the order of hooks, and a hook entered twice would be
// named twice, because duplicates are not removed. With no hooks the result is empty; with no
// defaults, each hook whose probe answers false is named. The probes read live objects, so the
// result describes the moment of the call and does not follow later changes.
std::vector<std::string> emptyHooks(std::span<const InstalledHook> hooks, std::span<const DefaultedHook> defaulted)
{
    std::vector<std::string> empty;
    // The order of the three tests matters. filled comes first because OWN_DEFAULT entries hold a
    // null there, which must not be called. The probe runs next, once for each entry that has one.
    // Only a hook found empty goes on to listed(), which builds strings for its comparisons. So
    // GameTick::tickCount stops at the first test and a filled TalkHooks::clockDay at the second,
    // while an unset TalkHooks::clockDay reaches the third and is added unless the defaults name
    // it.
    for (const InstalledHook& hook : hooks)
        if (hook.filled && !hook.filled() && !installedhooks::listed(hook.name, defaulted))
            empty.emplace_back(hook.name);
    // The names are strings of their own, built from the entries' text, so the caller can keep,
    // sort or change them without touching the table.
    return empty;
}

// Makes the text of one report line from a name as emptyHooks gives it: TalkHooks::clockDay
// becomes "hooks: TalkHooks::clockDay is empty". The line end is not part of the text;
// reportEmptyHooks adds it when printing, so a caller that sends the text somewhere else chooses
// its own ending. The name is put in as it stands, with no check that such a hook exists.
std::string emptyHookLine(const std::string& name)
{
    // The first + works because name is a std::string; two plain character pointers could not be
    // joined this way. Keep that in mind if the parameter's type is changed.
    return "hooks: " + name + " is empty";
}

// Runs the whole check and returns the number of hooks found empty, so a caller can take 0 as a
// pass without reading the output. It fills nothing in and does not stop the game; it only looks
// and prints. Call it once the owners of the hooks exist, among them gameApp with its world view,
// gumpDispatcher, gameMapTable and areaTable, since a missing owner makes its hooks count as
// empty. Nothing is remembered between calls, so a second call prints the hooks that are still
// empty again.
int reportEmptyHooks()
{
    // The probes run here, before the first line is printed, so the printed lines and the returned
    // count come from the same pass and agree with each other. The two lists have separate jobs:
    // installedHooks() says which hooks there are and how to look at each, and defaultedHooks()
    // says which of them may be empty. To excuse a hook, add it to the second list and leave its
    // entry in the first, so that its probe stays in the table.
    const std::vector<std::string> empty = emptyHooks(installedHooks(), defaultedHooks());
    // The line is passed as an argument for %s and not as the format itself, so a percent sign in
    // a name would be printed as it is. The temporary string from emptyHookLine lasts until the
    // fprintf call is over, which is as long as the pointer from c_str() is needed. Using stderr
    // keeps the report apart from anything the program writes to standard output.
    for (const std::string& name : empty)
        std::fprintf(stderr, "%s\n", emptyHookLine(name).c_str());
    // This counts names, not successful writes: the result of fprintf is not looked at, so the
    // number holds even if stderr cannot be written. The cast narrows from the vector's size type
    // to int, which is no concern for a table of a few hundred entries.
    return static_cast<int>(empty.size());
}
