/*
 * Carries out the numbered effects of trigger scripts. runTriggerEffect either calls a hook from
 * the shared TriggerEffectHooks or acts directly on lights, the camera, the avatar's record or the
 * mount. Some work is put off through latches: effect 23 only raises mapChangeLatch, and
 * settleAfterMapChange later lowers it and seats the riders. An effect sent through call with an
 * empty hook is logged once and otherwise ignored.
 */
#include "usecode/TriggerEffects.h"

#include "core/CrashBox.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/collision/CollisionObject.h"
#include "motion/supports/MovingSupport.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/ItemLights.h"
#include "usecode/ItemMotion.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <bitset>
#include <numbers>

bool weatherLatch = false;

namespace {

constexpr int avatarNpc = 0;
constexpr int companionNpc = 9;
constexpr int mountNpc = 185;
constexpr int skillChoiceFlag = 480;

void missing(int effect)
{
    // Lasts for the whole program run, so each effect number is logged once however many scripts
    // ask for it.
    static std::bitset<32> reported;
    if (effect < 0 || effect >= 32 || reported.test(static_cast<std::size_t>(effect)))
        return;
    reported.set(static_cast<std::size_t>(effect));
    logMessage("Trigger effect %d: no service: ignored", effect);
}

// Calls the hook, or notes the effect once when it is empty.
template <typename F, typename... A> void call(int effect, F hook, A... args)
{
    if (hook)
        hook(args...);
    else
        missing(effect);
}

// A point light above the item: 1.2 times its model's height up.
void lightItem(Item* item, int red, int green, int blue)
{
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    // Without a model the height stays 0 and the light sits at the item's own position. A model
    // 100 high with scale 2 puts it 240 above.
    float height = 0.0f;
    if (const Element* model = world->element(item))
        height = (model->maximum.z - model->minimum.z) * model->getScale().z;
    LightSource::Params params;
    params.red = red;
    params.green = green;
    params.blue = blue;
    params.falloff = 10.0f;
    params.radius = 500.0f;
    ItemLights::attach(item, params, Vector3(0.0f, 0.0f, 1.2f * height));
}

// Gives the avatar its starting attributes from the choice held in a global flag. Everything is
// set to zero first, so earlier values do not add to the result. Choice 3 ends with one point each
// of dexterity and intelligence and raises the mana by 5; a choice outside 0 to 7 leaves all at
// zero.
void startingSkills()
{
    TriggerEffectHooks& hooks = TriggerEffectHooks::get();
    NPCRecord* avatar = getNpcRecord(avatarNpc);
    if (!avatar)
        return;
    // Muted only after the avatar's record is found, so the early return cannot leave the sounds
    // off. They are switched on at the end whatever their state was before.
    if (hooks.setInterfaceSounds)
        hooks.setInterfaceSounds(false);
    avatar->mana = avatar->maxMana = avatar->baseMaxMana = 0;
    avatar->strength = avatar->dexterity = avatar->intelligence = 0;
    struct Raise {
        int strength, dexterity, intelligence, mana;
    };
    static constexpr Raise raises[8] = {
        {0, 0, 2, 5}, {0, 2, 0, 5}, {2, 0, 0, 5}, {0, 1, 1, 5},
        {1, 1, 0, 5}, {1, 0, 1, 5}, {1, 1, 1, 0}, {0, 0, 0, 15},
    };
    const int choice = GlobalFlags::get(skillChoiceFlag);
    if (choice >= 0 && choice < 8) {
        const Raise& r = raises[choice];
        if (r.strength)
            avatar->raiseStrength(r.strength);
        if (r.intelligence)
            avatar->raiseIntelligence(r.intelligence);
        if (r.dexterity)
            avatar->raiseDexterity(r.dexterity);
        if (r.mana)
            avatar->addMaxMana(r.mana);
    }
    if (hooks.setInterfaceSounds)
        hooks.setInterfaceSounds(true);
}

// The avatar sits at the mount's seat: 32 units below its attachment point (kind 133), facing the
// point's turn plus a quarter turn; a mount that is a moving platform first places itself (its
// command 7). A mount without the point leaves the avatar where it is.
void seatOnMount()
{
    constexpr int seatKind = 133;
    constexpr std::int32_t placeSelfCommand = 7;
    const NPCRecord* mount = getNpcRecord(mountNpc);
    UsecodeWorld* world = usecodeWorld();
    Item* mountItem = mount ? mount->getItem() : nullptr;
    Item* avatar = world ? world->avatar() : nullptr;
    if (!mountItem || !avatar)
        return;
    // Has to come before the seat is read, because the attachment point is taken from the mount
    // item.
    if (MovingSupport* platform = MovingSupport::findBySupport(mountItem))
        platform->command(placeSelfCommand, nullptr, 0, false);
    const MeshAttachPoint seat(mountItem, seatKind, 0);
    if (!seat.isValid())
        return;
    const float turn = Vector3(0.0f, 1.0f, 0.0f).rotated(seat.getTransform()).heading();
    teleportCreature(avatar, seat.getPosition() - Vector3(0.0f, 0.0f, 32.0f), false,
                     turn + std::numbers::pi_v<float> / 2);
}

// An NPC without a record counts as not held.
bool scriptHeld(int npc)
{
    const NPCRecord* record = getNpcRecord(npc);
    return record && (record->flags & NPCFlag::ScriptHeld);
}

} // namespace

// Undoes the passive half of action 93. An NPC without the mark is left alone, so its engagement
// does not change; the mark goes even when the world or the item is absent.
void releasePeacefulMark(int npc)
{
    NPCRecord* record = getNpcRecord(npc);
    if (!record || !(record->stateFlags & NPCStateFlag::Passive))
        return;
    record->stateFlags &= ~NPCStateFlag::Passive;
    if (UsecodeWorld* world = usecodeWorld())
        if (Item* item = record->getItem())
            world->setEngaged(item, true);
}

// Ties avatar and companion to the mount at fixed heights, and does nothing unless all three items
// exist. The collision flags come first, then the mount's body is refreshed, then each rider is
// moved and linked, and last the links are captured.
void seatRidersOnMount()
{
    constexpr float avatarHeight = 2153.0f;
    constexpr float companionHeight = 2314.0f;
    Item* mount = getNpcItem(mountNpc);
    Item* avatar = getNpcItem(avatarNpc);
    Item* companion = getNpcItem(companionNpc);
    if (!mount || !avatar || !companion)
        return;
    for (Item* item : {mount, avatar, companion})
        if (CollisionObject* object = MovingSupport::collisionOf(item))
            object->flags |= CollisionObject::FlagActive | CollisionObject::FlagFirstPlacement |
                             CollisionObject::FlagNotInLists;
    if (currentItemStore)
        currentItemStore->refreshBody(mount);
    struct Rider {
        Item* item;
        float height;
    };
    for (const Rider& rider : {Rider{avatar, avatarHeight}, Rider{companion, companionHeight}}) {
        if (QOMovementCon* controller = MovingSupport::controllerOf(rider.item)) {
            // The two riders are treated differently: the avatar loses collision, while the
            // companion gets the SlaveRate state.
            if (rider.item == avatar)
                controller->setCollisionOff(true);
            else
                controller->setStateBits(QOMovementCon::SlaveRate, true);
            Vector3 at = controller->getPositionRef();
            // Only the height is replaced; the rider keeps its x, y and yaw.
            at.z = rider.height;
            controller->teleport(at, controller->getYaw(), 0.0f, false);
        }
        MovingSupport::addRider(mount, rider.item);
    }
    // Looks up the links that addRider made above, so it cannot move ahead of that loop.
    if (MovingSupport* support = MovingSupport::findBySupport(mount))
        for (Item* rider : {avatar, companion})
            if (SupportRider* link = support->findRider(rider))
                support->captureRider(*link);
}

void refreshRiderSchedules()
{
    if (!npcActivityManager)
        return;
    npcActivityManager->scheduleStep(mountNpc);
    npcActivityManager->scheduleStep(companionNpc);
}

// The schedules are refreshed on every call, but the riders are seated only after effect 23. The
// latch is lowered before the seating, so one effect seats them once.
void settleAfterMapChange()
{
    refreshRiderSchedules();
    if (!mapChangeLatch)
        return;
    mapChangeLatch = false;
    seatRidersOnMount();
}

// False also when there is no world, avatar or controller, so a caller cannot tell these cases
// from a clear bit.
bool avatarBreathesFreely()
{
    constexpr std::uint32_t freeBreathing = 1u << 14;
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    const QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
    return controller && (controller->state() & freeBreathing);
}

// One shared set, built on first use and returned by reference, so a hook assigned through it is
// seen by effects run later.
TriggerEffectHooks& TriggerEffectHooks::get()
{
    static TriggerEffectHooks hooks;
    return hooks;
}

// The item matters only to effects 0 and 4 to 7; the others ignore it. Numbers without a case do
// nothing and are not logged.
void runTriggerEffect(int effect, Item* item)
{
    TriggerEffectHooks& hooks = TriggerEffectHooks::get();
    switch (effect) {
    case 0:
        call(effect, hooks.shrineStep, item);
        return;
    case 1:
        call(effect, hooks.relightView);
        return;
    case 2:
        // Pi is a half turn, which puts the view upside down; effect 3 sets the roll back to 0.
        call(effect, hooks.setViewRoll, std::numbers::pi_v<float>);
        return;
    case 3:
        call(effect, hooks.setViewRoll, 0.0f);
        return;
    case 4:
        lightItem(item, 255, 64, 64);
        return;
    case 5:
        lightItem(item, 255, 255, 255);
        return;
    case 6:
        lightItem(item, 132, 132, 255);
        return;
    case 7:
        if (item)
            ItemLights::remove(item);
        return;
    case 8:
        // Presses the key only outside combat, so an avatar already fighting is not affected.
        // Without the avatarInCombat hook the avatar counts as not fighting.
        if (!(hooks.avatarInCombat && hooks.avatarInCombat()))
            call(effect, hooks.pressCombatKey);
        return;
    case 12:
        call(effect, hooks.takeBelongings);
        return;
    case 13:
        call(effect, hooks.returnBelongings);
        return;
    case 14:
        call(effect, hooks.clearInventory);
        return;
    case 15:
        call(effect, hooks.takeHelm);
        return;
    case 16:
        call(effect, hooks.leaveHelm);
        return;
    case 17:
        call(effect, hooks.openJournal);
        // Runs after the journal call and does not depend on it: the hit points drop to 0 even
        // when no journal hook is set.
        if (NPCRecord* avatar = getNpcRecord(avatarNpc))
            avatar->hitPoints = 0;
        return;
    case 18:
        if (ScriptedCamera* camera = ScriptedCamera::running())
            camera->attachEyeEffect();
        return;
    case 19:
        // Both the hook and the camera it returns may be null, so each is tested before use.
        if (CameraController* camera = ScriptedCameraHooks::get().camera ? ScriptedCameraHooks::get().camera() : nullptr)
            camera->deleteScriptedCamera(true);
        return;
    case 20:
        startingSkills();
        return;
    case 21:
        weatherLatch = true;
        // Either of the two being held by a script is enough to set the trigger system's stop
        // mark; the latch above is raised in any case.
        if ((scriptHeld(avatarNpc) || scriptHeld(companionNpc)) && triggerSystem)
            triggerSystem->stop = true;
        return;
    case 22:
        // An installed hook replaces the seating defined above, which otherwise serves as the
        // default, so this effect is not reported as missing.
        if (hooks.seatOnMount)
            hooks.seatOnMount();
        else
            seatOnMount();
        return;
    case 23:
        // Only notes the request; the riders are seated when settleAfterMapChange next runs.
        mapChangeLatch = true;
        return;
    default:
        return;
    }
}
