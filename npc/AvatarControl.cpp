/*
 * Turns key, mouse button and modifier input into movement, attacks, blocking and item use for the
 * avatar, or into commands for a vessel while ship mode is on. Input handlers mostly just record a
 * direction in lateral and longitudinal; update, called with the frame time, turns that into move
 * calls, which pass through the combatant's consent to the movement controller. keyLatch marks a
 * direction owned by a key, which then takes priority over the mouse. Item use runs beside this:
 * approachAndUse starts an animation and a timer, and update fires the use when the timer runs
 * out. init must come first, since it registers the commands.
 */
#include "npc/AvatarControl.h"

#include "Gumps/GumpEvent.h"
#include "motion/animation/AnimRequest.h"
#include "motion/supports/MovingSupport.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControlWorld.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "world/Item.h"
#include "world/ItemServices.h"

#include <algorithm>

AvatarControl* avatarControl = nullptr;

namespace {

// Each mask joins the general held bit with the left and right key bits, so a test against it
// succeeds whichever form the event carries.
constexpr std::uint32_t CtrlBits = GumpEvent::CtrlHeld | GumpEvent::LeftCtrl | GumpEvent::RightCtrl;
constexpr std::uint32_t AltBits = GumpEvent::AltHeld | GumpEvent::LeftAlt | GumpEvent::RightAlt;
constexpr std::uint32_t ShiftBits = GumpEvent::ShiftHeld | GumpEvent::LeftShift | GumpEvent::RightShift;

constexpr int UseEvent = 3;
constexpr int InUseProperty = 88;
constexpr int UseModeProperty = 87;
constexpr int BagType = 2342;
constexpr int FirstItemType = 512;
constexpr int ShieldClass = 5;

bool isDown(const GumpEvent& event)
{
    return (event.modifiers & GumpEvent::Press) != 0;
}

// The item's use animation and the milliseconds before the use fires.
struct UseAnimation {
    std::int32_t animation;
    std::int32_t wait;
};

// Ranges include both ends, and a type in neither table gets the last pair. Type 835 falls in 833
// to 840, so it plays animation 426 and waits 200 ms; type 745 plays 430 and waits 1000 ms.
UseAnimation useAnimationOf(int type)
{
    struct Range {
        int first, last;
    };
    static constexpr Range reaching[] = {{833, 840}, {3130, 3130}, {3468, 3468}};
    static constexpr Range handling[] = {
        {537, 537},   {539, 540},   {542, 542},   {740, 748},   {758, 758},   {760, 761},   {799, 799},
        {801, 801},   {806, 806},   {808, 809},   {2268, 2271}, {2284, 2286}, {2456, 2457}, {3125, 3126},
        {3132, 3132}, {3134, 3134}, {3136, 3136}, {4613, 4613}, {4728, 4729}, {4731, 4731}, {4736, 4740},
        {4770, 4771}, {5396, 5396}, {5488, 5488}, {5611, 5611}};
    for (const Range& r : reaching)
        if (type >= r.first && type <= r.last)
            return {426, 200};
    for (const Range& r : handling)
        if (type >= r.first && type <= r.last)
            return {430, 1000};
    return {579, 200};
}

// Gives null when record 0 is absent or its item is no longer live, so callers test only the
// result.
Item* avatarItem()
{
    const NPCRecord* avatar = getNpcRecord(0);
    Item* item = avatar ? avatar->getItem() : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

QOMovementCon* avatarController()
{
    Item* avatar = avatarItem();
    return avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
}

// The key map's handlers act on the one avatar control.
template <void (AvatarControl::*Action)(const GumpEvent&)>
int keyCommand(const void* event)
{
    // The control may already be destroyed while its commands are still registered, so the global
    // pointer is tested on each call.
    if (avatarControl && event)
        (avatarControl->*Action)(*static_cast<const GumpEvent*>(event));
    return 0;
}

// A movement command forces its modifier bits into the event before the direction is chosen.
template <std::uint32_t Forced>
int movementCommand(const void* event)
{
    if (avatarControl && event)
        avatarControl->onMovementKey(*static_cast<const GumpEvent*>(event), Forced);
    return 0;
}

// A movement command: its name, its handler and the modifier bits it forces.
struct MovementRow {
    const char* name;
    AvatarControlWorld::CommandHandler handler;
    std::uint32_t forced;
};

template <std::uint32_t Forced>
constexpr MovementRow movementRow(const char* name)
{
    return {name, movementCommand<Forced>, Forced};
}

// init registers these rows and takeHeldMovementKey polls them, so a key already held gives the
// same direction as a fresh press. "backward" forces both modifiers, which chooseDirection maps to
// longitudinal -1.
constexpr MovementRow movementCommands[] = {
    movementRow<0>("forward"),
    movementRow<CtrlBits | AltBits>("backward"),
    movementRow<GumpEvent::CtrlHeld>("sidestep_left"),
    movementRow<GumpEvent::AltHeld>("sidestep_right"),
    movementRow<0>("shift_forward"),
    movementRow<CtrlBits | AltBits>("shift_backward"),
    movementRow<GumpEvent::CtrlHeld>("shift_sidestep_left"),
    movementRow<GumpEvent::AltHeld>("shift_sidestep_right"),
};

} // namespace

float avatarSpeedFactor = 1.0f;

AvatarControl::AvatarControl()
{
    // The newest control takes over the global pointer; the destructor clears it only if it still
    // points to itself, so an older control does not unhook a newer one.
    avatarControl = this;
}

AvatarControl::~AvatarControl()
{
    if (avatarControl == this)
        avatarControl = nullptr;
}

void AvatarControl::init()
{
    clearSeats();
    moving = 0;
    shipMode = 0;
    useTimer = 0;
    mapChangeLock = 0;
    keyLatch = 0;
    mouseForward = 0;
    AvatarControlWorld& world = avatarControlWorld();
    defaultWalking = walkToggle = world.defaultToWalking() ? 1 : 0;
    lateral = longitudinal = 0;

    for (const MovementRow& row : movementCommands)
        world.registerCommand(row.name, row.handler, 0);
    struct Row {
        const char* name;
        AvatarControlWorld::CommandHandler handler;
        int category;
    };
    static constexpr Row rows[] = {
        {"jump", keyCommand<&AvatarControl::onJumpKey>, 0},
        {"climb", keyCommand<&AvatarControl::onClimbKey>, 0},
        {"defend", keyCommand<&AvatarControl::onDefendKey>, 2},
        {"toggle_avatar_fast", keyCommand<&AvatarControl::onToggleFastKey>, 8},
        {"toggle_movement_speed", keyCommand<&AvatarControl::onToggleSpeedKey>, 0},
    };
    for (const Row& row : rows)
        world.registerCommand(row.name, row.handler, row.category);
    // Replays toggles of the speed key on top of the default: starting from 1, three toggles give
    // 0, 1, 0.
    for (int n = world.toggledKeys("toggle_movement_speed"); n > 0; --n)
        walkToggle ^= 1;
}

void AvatarControl::shutdown()
{
    clearSeats();
    controlledItem.release();
    interactionItem.release();
    controlsObject = false;
    controlledHandle = 0;
}

void AvatarControl::reset()
{
    shutdown();
    lateral = longitudinal = 0;
    castLock = keyLatch = moving = mouseForward = 0;
    shipMode = 0;
    mapChangeLock = 0;
    useTimer = 0;
}

// Liveness is tested before the lookup, so a controlled item that has died gives null, as does an
// empty handle.
QOMovementCon* AvatarControl::controller() const
{
    return controlledItem.isNull() || !Item::isLive(controlledItem.get()) ? nullptr
                                                                           : QOMovementCon::controllerOf(controlledItem);
}

// Can be null even in ship mode when the controlled item supports no vessel, so callers check it.
MovingSupport* AvatarControl::vessel() const
{
    return shipMode ? MovingSupport::findBySupport(controlledItem.get()) : nullptr;
}

void AvatarControl::setControlledObject(Item* item)
{
    // The old body must lose PlayerCon before controlledItem changes, because controller() looks
    // up through that handle.
    if (QOMovementCon* previous = controller())
        previous->setAbilities(previous->abilities() & ~QOMovementCon::PlayerCon);
    // An item that is null or not live leaves nothing under control, and controlsObject follows
    // from that.
    controlledItem = Item::isLive(item) ? item : nullptr;
    controlsObject = !controlledItem.isNull();
    controlledHandle = controlledItem.getIndex();
    if (QOMovementCon* con = controller())
        con->setAbilities(con->abilities() | QOMovementCon::PlayerCon);
    avatarControlWorld().controlledObjectChanged(controlledItem.get());
}

void AvatarControl::enterShipMode()
{
    shipMode = 1;
    avatarControlWorld().setWorldPointer(false);
}

void AvatarControl::leaveShipMode()
{
    shipMode = 0;
    avatarControlWorld().setWorldPointer(true);
}

// Stops the avatar's own body, taken from NPC record 0, which need not be the controlled item.
// With keepDirection the axes survive, so update can resume the movement once it is allowed again.
void AvatarControl::stopAvatar(bool keepDirection)
{
    if (!keepDirection)
        lateral = longitudinal = 0;
    moving = 0;
    avatarControlWorld().setWorldPointer(true);
    if (QOMovementCon* con = avatarController())
        con->resetCommands(false);
    if (Item* avatar = avatarItem())
        if (QOAnimCon* anim = avatar->getAnimController())
            anim->unlock(3);
    if (AvatarCombatant* combatant = avatarCombatant())
        combatant->cancelStep();
}

// The stop after a released movement key or button.
void AvatarControl::releaseStop()
{
    mouseForward = 0;
    stopAvatar(false);
    // stopAvatar has just switched the world pointer on, but ship mode keeps it off.
    if (shipMode)
        avatarControlWorld().setWorldPointer(false);
}

// Sets one axis and leaves the other as it was; a caller that wants a single direction must zero
// both first, as pollModifiers does.
void AvatarControl::chooseDirection(bool ctrl, bool alt)
{
    if (ctrl && alt)
        longitudinal = -1;
    else if (ctrl)
        lateral = -1;
    else if (alt)
        lateral = 1;
    else
        longitudinal = 1;
}

void AvatarControl::onMovementKey(const GumpEvent& event, std::uint32_t forcedModifiers)
{
    // Release is handled before the lock test, so letting go of a key while locked still stops the
    // avatar and frees the latch.
    if (!isDown(event)) {
        keyLatch = 0;
        releaseStop();
        return;
    }
    // While latched, repeats and further movement keys are ignored; the release of any movement
    // key frees the latch.
    if (locked() || keyLatch)
        return;
    const std::uint32_t flags = event.modifiers | forcedModifiers;
    moving = 1;
    chooseDirection(flags & CtrlBits, flags & AltBits);
    keyLatch = 1;
}

void AvatarControl::takeHeldMovementKey()
{
    if (locked() || keyLatch)
        return;
    AvatarControlWorld& world = avatarControlWorld();
    // The first held command in table order wins, since the latch is set on that match.
    for (const MovementRow& row : movementCommands)
        if (world.commandKeyDown(row.name)) {
            const std::uint32_t flags = world.heldModifiers() | row.forced;
            moving = 1;
            chooseDirection(flags & CtrlBits, flags & AltBits);
            keyLatch = 1;
            return;
        }
}

// Leaves keyLatch at 0, so update keeps following the modifiers while the button is held.
void AvatarControl::takeHeldMoveButton()
{
    if (locked() || cursorFlag || keyLatch || seatState != NoSeat || bedState != NoSeat)
        return;
    AvatarControlWorld& world = avatarControlWorld();
    if (!world.moveButtonDown())
        return;
    const std::uint32_t held = world.heldModifiers();
    moving = 1;
    mouseForward = 1;
    chooseDirection(held & CtrlBits, held & AltBits);
}

bool AvatarControl::onRightPress(const GumpEvent& event)
{
    if (locked() || cursorFlag)
        return false;
    // The press counts as handled, but the latched key keeps its direction.
    if (keyLatch)
        return true;
    moving = 1;
    mouseForward = 1;
    chooseDirection(event.modifiers & CtrlBits, event.modifiers & AltBits);
    return true;
}

bool AvatarControl::onRightRelease(const GumpEvent& /*event*/)
{
    // With a key latched, releasing the button must not stop the movement that the key owns.
    if (keyLatch)
        return true;
    releaseStop();
    return true;
}

void AvatarControl::clearMouseForward()
{
    if (mouseForward && !keyLatch)
        releaseStop();
}

bool AvatarControl::onLookPress(const GumpEvent& event)
{
    if (locked() || cursorFlag)
        return false;
    // A vessel takes the press before any combat test, so no attack is requested aboard it.
    if (MovingSupport* ship = vessel()) {
        ship->command(2, nullptr, 0, false);
        return true;
    }
    AvatarCombatant* combatant = avatarCombatant();
    const QOMovementCon* con = avatarController();
    // An attack needs the avatar in combat, with a controller that is not slaved and is walking or
    // running; otherwise the press is reported as unhandled.
    if (!combatant || !combatSystem || !combatSystem->isAvatarInCombat() || !con ||
        (con->state() & QOMovementCon::Slaved) ||
        (con->getTravelType() != QOMovementCon::WALK && con->getTravelType() != QOMovementCon::RUN))
        return false;
    combatant->requestAttack(attackIndexFor(event.modifiers, combatant->record()));
    return true;
}

int AvatarControl::attackIndexFor(std::uint32_t modifiers, const NPCRecord& avatar)
{
    const bool ctrl = modifiers & CtrlBits;
    const bool alt = modifiers & AltBits;
    // Ctrl with Alt asks for 3, but a skill of 2 in the weapon class lowers it to 2. A negative
    // skill counts as 0, and a class outside the skills array leaves the index uncapped.
    int index = ctrl && alt ? 3 : ctrl ? 2 : alt ? 1 : 0;
    // The level of the weapon class in hand caps the attack (classes 0 to 4).
    if (avatar.weaponClass >= 0 && avatar.weaponClass < static_cast<int>(avatar.skills.size()))
        index = std::min(index, std::max(0, avatar.skills[static_cast<std::size_t>(avatar.weaponClass)]));
    return index;
}

bool AvatarControl::onLookRelease(const GumpEvent& /*event*/)
{
    if (locked() || cursorFlag)
        return false;
    AvatarCombatant* combatant = avatarCombatant();
    // Outside combat the release is reported as handled only in ship mode.
    if (!combatant || !combatSystem || !combatSystem->isAvatarInCombat())
        return shipMode != 0;
    combatant->continueAttack();
    return true;
}

bool AvatarControl::requestWeaponToggle()
{
    AvatarCombatant* combatant = avatarCombatant();
    const QOMovementCon* con = avatarController();
    // Refused in the middle of a draw or sheathe, so one change of weapon state finishes before
    // the next begins.
    if (locked() || !combatant || !con || combatant->isDrawingWeapon() || combatant->isSheathingWeapon() ||
        (con->getTravelType() != QOMovementCon::WALK && con->getTravelType() != QOMovementCon::RUN) ||
        (con->state() & QOMovementCon::Slaved))
        return false;
    moving = 0;
    combatSystem->toggleAvatarWeapon();
    return true;
}

void AvatarControl::setYaw(float yaw, bool direct)
{
    // In ship mode the yaw steers the vessel and is dropped if there is none; direct skips this
    // and turns the camera regardless.
    if (!direct && shipMode) {
        if (MovingSupport* ship = vessel())
            ship->command(1, &yaw, 0, false);
        return;
    }
    avatarControlWorld().setCameraYaw(yaw);
}

void AvatarControl::setPitch(float pitch)
{
    avatarControlWorld().setCameraPitch(pitch);
}

void AvatarControl::onJumpKey(const GumpEvent& event)
{
    AvatarControlWorld& world = avatarControlWorld();
    // Pointer mode 1 blocks a jump, though not a climb.
    if (!isDown(event) || shipMode || mapChangeLock || world.dragging() || world.pointerMode() == 1)
        return;
    move(Jump);
}

void AvatarControl::onClimbKey(const GumpEvent& event)
{
    if (!isDown(event) || shipMode || mapChangeLock || avatarControlWorld().dragging())
        return;
    move(Climb);
}

void AvatarControl::onToggleSpeedKey(const GumpEvent& event)
{
    if (isDown(event))
        walkToggle ^= 1;
}

void AvatarControl::onToggleFastKey(const GumpEvent& event)
{
    // Repeats are skipped, or holding the key would switch the speed back and forth.
    if (!isDown(event) || (event.modifiers & GumpEvent::Repeat))
        return;
    const int factor = avatarControlWorld().speedFactor();
    // With a configured factor of 3, presses give 3, 1, 3. A factor of 1 or less keeps the speed
    // at 1.
    avatarSpeedFactor = avatarSpeedFactor == 1.0f && factor > 1 ? static_cast<float>(factor) : 1.0f;
    QOMovementCon::setSpeedFactor(avatarSpeedFactor);
}

// In ship mode the request goes to the vessel and never reaches the body. Otherwise the controller
// must not be slaved and the combatant must accept through requestMove before anything moves.
void AvatarControl::move(int type)
{
    if (shipMode) {
        Vector3 direction;
        switch (type) {
        case Forward: direction = Vector3(0.0f, -1.0f, 0.0f); break;
        case Backward: direction = Vector3(0.0f, 1.0f, 0.0f); break;
        case SidestepLeft: direction = Vector3(1.0f, 0.0f, 0.0f); break;
        case SidestepRight: direction = Vector3(-1.0f, 0.0f, 0.0f); break;
        default: break;
        }
        if (MovingSupport* ship = vessel())
            ship->command(0, &direction, 0, false);
        return;
    }
    const QOMovementCon* con = controller();
    if (!con || (con->state() & QOMovementCon::Slaved))
        return;
    AvatarCombatant* combatant = avatarCombatant();
    if (!combatant || !combatant->requestMove())
        return;
    const bool shift = (avatarControlWorld().heldModifiers() & ShiftBits) != 0;
    // Shift reverses the current mode: walkToggle 1 walks, and runs with Shift; walkToggle 0 runs,
    // and walks with Shift.
    applyMove(type, !(walkToggle ^ (shift ? 1 : 0)));
}

void AvatarControl::applyMove(int type, bool run)
{
    QOMovementCon* con = controller();
    if (!con)
        return;
    const std::int32_t r = run ? 1 : 0;
    switch (type) {
    case Forward: con->moveForward(-1, r); break;
    case Backward: con->moveBackward(-1, r); break;
    case SidestepLeft: con->moveLeft(-1, r); break;
    case SidestepRight: con->moveRight(-1, r); break;
    case Climb:
        // Stopping zeroes both axes, so update does not add a walk to the climb on the next frame,
        // and it resets the old commands before the new one is given.
        stopAvatar(false);
        con->climb();
        break;
    case Jump: {
        // The aim point is read before stopAvatar touches the world pointer, so the jump uses the
        // target as it stood at the request.
        const Vector3 aim = avatarControlWorld().aimPoint();
        stopAvatar(false);
        con->jumpTo(aim);
        break;
    }
    default: break;
    }
}

bool AvatarControl::movementAllowed(const QOMovementCon* con) const
{
    // Only the value 1 of castLock blocks movement. A missing controller does not block here; move
    // rejects that case itself.
    if (castLock == 1 || mapChangeLock || seatState != NoSeat || bedState != NoSeat)
        return false;
    return !con || !(con->state() & QOMovementCon::Slaved);
}

// Left keys keep their meaning and are looked at first. On the right side the roles swap: right
// Alt alone sets ctrl and so steps left, right Ctrl alone steps right, and both together go
// backward. With nothing held the result is forward.
void AvatarControl::pollModifiers()
{
    const std::uint32_t held = avatarControlWorld().heldModifiers();
    bool ctrl = held & GumpEvent::CtrlHeld;
    bool alt = held & GumpEvent::AltHeld;
    if (ctrl || alt) {
        if (held & GumpEvent::LeftCtrl) {
            ctrl = true;
            alt = held & GumpEvent::LeftAlt;
        } else if (held & GumpEvent::LeftAlt) {
            ctrl = false;
            alt = true;
        } else if (held & (GumpEvent::RightAlt | GumpEvent::RightCtrl)) {
            ctrl = held & GumpEvent::RightAlt;
            alt = held & GumpEvent::RightCtrl;
        }
    }
    lateral = longitudinal = 0;
    chooseDirection(ctrl, alt);
}

// The order matters: a pending use holds back all else, then the seats advance, and only then is
// movement considered. An early return leaves the stored direction alone, so held input takes
// effect once the block ends.
void AvatarControl::update(std::uint32_t frameMs)
{
    QOMovementCon* con = controller();
    if (!Item::isLive(controlledItem.get()))
        return;
    // A body that got its controller after it was handed over (on entering the fast area).
    if (con && !(con->abilities() & QOMovementCon::PlayerCon))
        con->setAbilities(con->abilities() | QOMovementCon::PlayerCon);
    if (useTimer) {
        const NPCRecord* avatar = getNpcRecord(0);
        if ((con && !con->isIdle()) || (avatar && avatar->moverCount != 0)) {
            // The countdown starts over at UseWait for as long as the body is busy or a mover acts
            // on the avatar, so the use fires only after it has settled.
            useTimer = UseWait;
            return;
        }
        // The wide cast avoids a mixed signed and unsigned comparison. A wait of 200 with frames
        // of 50 ms goes to 150, 100, 50 and fires on the fourth frame.
        if (static_cast<std::int64_t>(frameMs) < useTimer) {
            useTimer -= static_cast<std::int32_t>(frameMs);
            return;
        }
        useTimer = 0;
        // The timer is cleared first, so a use started from within the event can set its own. The
        // rest of the frame then runs as usual.
        useNow();
    }
    updateSeats(static_cast<std::int32_t>(frameMs));
    if (!movementAllowed(con))
        return;
    const AvatarCombatant* combatant = avatarCombatant();
    if (!combatant || combatant->isStunned() ||
        !(combatant->isFree() || combatant->controllerBusy() || combatant->isPathing()))
        return;
    // A direction from the mouse is chosen anew each frame, so pressing Ctrl midway turns forward
    // into a sidestep. A latched key keeps the direction it was pressed with.
    if (!keyLatch && (lateral || longitudinal))
        pollModifiers();
    if (lateral)
        move(lateral < 0 ? SidestepLeft : SidestepRight);
    // Both axes can act in one frame: with the mouse going forward, a latched left sidestep key
    // sets lateral to -1 while longitudinal stays 1.
    if (longitudinal)
        move(longitudinal < 0 ? Backward : Forward);
}

// The timer alone is not enough: if the item dies during the wait, a new use may begin.
bool AvatarControl::useUnderWay() const
{
    return useTimer && Item::isLive(interactionItem.get());
}

// Returns -1 when nothing can start and 0 when a use is waiting or has just been scheduled; an
// immediate use returns the event's result.
int AvatarControl::approachAndUse(Item* item)
{
    QOMovementCon* con = controller();
    if (!Item::isLive(item) || !con)
        return -1;
    if (useUnderWay())
        return 0;
    interactionItem = item;
    // Marks the item as in use until useNow sets the property back to 0.
    item->setProperty(InUseProperty, 1);
    // These cases skip the animation and fire at once: types below 512, type 2342, a body not
    // walking or running, and items whose use mode is 2.
    if (item->type() < FirstItemType || item->type() == BagType || (con->getTravelType() != QOMovementCon::WALK && con->getTravelType() != QOMovementCon::RUN) ||
        item->getProperty(UseModeProperty) == 2)
        return useNow();
    startUseAnimation(item);
    return 0;
}

void AvatarControl::startUseAnimation(Item* item)
{
    const UseAnimation use = useAnimationOf(item->type());
    if (Item* body = controlledItem.get())
        if (QOAnimCon* anim = body->getAnimController()) {
            AnimRequest request;
            request.animationId = use.animation;
            request.rotationBlend = 150;
            request.translationBlend = 150;
            anim->transitionToAnimation(request);
        }
    // Set even if the body has no animation controller, so the use still fires after the wait.
    useTimer = use.wait;
}

// Also runs when the item died during the wait; it then drops the handle and returns 0 without an
// event.
int AvatarControl::useNow()
{
    Item* item = interactionItem.get();
    if (!Item::isLive(item)) {
        interactionItem.release();
        return 0;
    }
    item->setProperty(InUseProperty, 0);
    ItemHandle keep(item);
    // Released before the event goes out, so a handler that begins another use finds useUnderWay
    // false and its new item is not wiped afterwards; the local handle covers the item meanwhile.
    interactionItem.release();
    ItemServices& services = ItemServices::get();
    if (services.playAutoUseSound)
        services.playAutoUseSound(item);
    // The avatar's item is passed along as null when it is not live, and a missing dispatcher
    // gives 0.
    return services.dispatchEvent ? services.dispatchEvent(item, UseEvent, avatarItem(), 0) : 0;
}

void AvatarControl::onDefendKey(const GumpEvent& event)
{
    AvatarCombatant* combatant = avatarCombatant();
    const NPCRecord* avatar = getNpcRecord(0);
    const QOMovementCon* con = avatarController();
    if (!combatant || !avatar || (avatar->flags & NPCRecord::flagDead) || (con && (con->state() & QOMovementCon::Slaved)))
        return;
    // Testing isBlocking makes repeated presses harmless and lets a release end only a block that
    // has begun.
    if (isDown(event) && !combatant->isBlocking()) {
        WeaponClassInfo shield{};
        // Blocking needs something equipped in the hand slot that the shield class names; without
        // it the press does nothing.
        if (getWeaponClassInfo(ShieldClass, shield) && avatar->getEquipped(shield.handSlot))
            combatant->requestBlock();
    } else if (!isDown(event) && combatant->isBlocking()) {
        combatant->endBlock();
    }
}
