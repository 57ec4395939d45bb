/*
 * Runs the command list of one trigger script for one item. start loads the script and loop steps
 * through it: each command is either carried out by the run itself or applied to the items it
 * selects, and the condition it leaves may then cause a jump. The registers and the loaded script
 * belong to TriggerSystem and are shared between runs, while the position, the condition and the
 * selection settings belong to the run. A run is current from construction to destruction and then
 * hands back to the outer one, so runs must end in reverse order. Limits on commands and jumps
 * stop a script that would loop for ever.
 */
#include "usecode/TriggerRun.h"

#include "audio/movie/MoviePlayer.h"
#include "core/CrashBox.h"
#include "creatures/AvatarMovementCon.h"
#include "effects/WeatherSystem.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/CombatSystemQueries.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"
#include "usecode/FireMissleProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/MapChanger.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerActions.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <algorithm>

namespace {

constexpr std::uint32_t clockUnitsPerMinute = 9000;
// 1439 times 9000, which is 23:59, the latest time a script can set.
constexpr std::uint32_t lastMinuteOfDay = 12951000;

// The heads-up elements selected by bits 0 to 7 of a test's operand, in bit order.
constexpr int hudElementOfBit[8] = {0, 1, 2, 5, 6, 7, 8, 9};

// Strict both ways, so equal values fail either test.
bool compare(bool below, unsigned value, unsigned against)
{
    return below ? value < against : value > against;
}

// The avatar's skill levels: 0 strength, 1 dexterity, 2 intelligence, 3..7 the five skills.
int skillLevel(const NPCRecord& avatar, int skill)
{
    // Skills 8 to 15 fit the operand's four bits but have no level, so they read as 0.
    switch (skill) {
    case 0:
        return avatar.strength;
    case 1:
        return avatar.dexterity;
    case 2:
        return avatar.intelligence;
    default:
        return skill <= 7 ? avatar.skills[static_cast<std::size_t>(skill - 3)] : 0;
    }
}

CameraController* gameCamera()
{
    const ScriptedCameraHooks& hooks = ScriptedCameraHooks::get();
    return hooks.camera ? hooks.camera() : nullptr;
}

} // namespace

// outer_ takes the previous run before this one replaces it; item actions report their conditions
// to whichever run is current.
TriggerRun::TriggerRun(TriggerSystem& system, UsecodeWorld& world)
    : system_(system), world_(world), outer_(system.currentRun())
{
    system_.setCurrentRun(this);
}

TriggerRun::~TriggerRun()
{
    system_.setCurrentRun(outer_);
}

// Class 0 means the register as it stands. Other classes shift it by the class less 16: with 100
// in the register, class 15 gives 99 and class 18 gives 102. The result wraps at 16 bits.
std::uint16_t TriggerRun::adjustedTag(const TriggerCommand& command) const
{
    const std::uint16_t tag = system_.registers().tagRegister;
    const int tagClass = command.tagBits();
    return tagClass == 0 ? tag : static_cast<std::uint16_t>(tag + tagClass - 16);
}

void TriggerRun::start(Item* item, int which, int label)
{
    TriggerSystem::Registers& r = system_.registers();
    r.tagRegister = item->tag();
    // Only NPC types may run a script with tag 0; this is also what keeps a spent one-shot item
    // from firing again.
    if (item->type() >= Type::npcTypeCount && r.tagRegister == 0)
        return;
    r.includeHidden = false;
    // A list left by an earlier script must not supply this one's targets.
    r.freeList();
    r.triggerItem = item;
    const int id = TriggerSystem::scriptId(item, which);
    if (id == 0)
        return;
    system_.script().read(system_.archive(), id);
    // Taken once: later searches do not follow the item if a command moves it.
    centre = Vector3::fromPosition(world_.position(item));

    r.jumpCount = 0;
    at_ = 0;
    bool run = true;
    // Entering at a label counts as the first jump and begins after the label command. A missing
    // label gives -1, so at_ becomes 0, which no found label can produce.
    if (label != 0) {
        r.jumpCount = 1;
        at_ = system_.script().findLabel(label) + 1;
        run = at_ > 0;
    }
    system_.stop = false;
    if (run)
        loop();
    else
        r.freeList();
}

void TriggerRun::loop()
{
    TriggerSystem::Registers& r = system_.registers();
    Next next = Next::Go;
    while (next == Next::Go && !system_.stop) {
        // Held by value, because an action can start a nested run that reads another script into
        // the same object.
        const TriggerCommand command = system_.script().command(at_);
        if (command.opcode == TriggerCommand::endOpcode || !system_.spendCommand())
            break;
        // Target actions only raise the condition, so without this a test would inherit an earlier
        // command's result.
        condition = false;
        conditionValue = 0;
        current = command;
        next = execute(command);
        if (next == Next::Go)
            next = afterCommand(command);
        ++at_;
    }
    // A one-shot item loses its tag however the script ends, except by EndNow, which a started map
    // change returns. The handle is asked again because a command may have removed the item.
    if (next != Next::EndNow && oneShot) {
        if (Item* item = system_.registers().triggerItem.get())
            item->setTag(0);
    }
    r.freeList();
}

TriggerRun::Next TriggerRun::execute(const TriggerCommand& command)
{
    Next next = Next::Go;
    if (!interpret(command, next))
        act(command);
    return next;
}

// Returns true when the command is finished here and false when it must go to the selected
// targets. next changes only for a jump or a map change. The mana and skill commands use the
// avatar's record without a check, so record 0 must exist.
bool TriggerRun::interpret(const TriggerCommand& c, Next& next)
{
    TriggerSystem::Registers& r = system_.registers();
    const unsigned op = c.operand;
    NPCRecord* avatar = getNpcRecord(0);
    switch (c.opcode) {
    case 0:
        return true;
    case 13:
        // Nine bits number the flag and the upper seven are its value: 0x0605 sets flag 5 to 3.
        GlobalFlags::set(static_cast<int>(op & 0x1FF), static_cast<std::uint8_t>(op >> 9));
        return true;
    case 14:
    case 91: {
        // Three bits reach only 7, so opcode 91 covers 8 to 15. Bits 13 to 15 are kept for the
        // jump label.
        const unsigned v = ((op >> 9) & 7) + (c.opcode == 91 ? 8 : 0);
        condition = compare(op & 0x1000, GlobalFlags::get(static_cast<int>(op & 0x1FF)), v);
        return true;
    }
    case 17:
        r.tagRegister = static_cast<std::uint16_t>(op);
        return true;
    case 18:
        // From 0x8000 on the operand subtracts: 0x8003 lowers the register by 3.
        r.tagRegister = static_cast<std::uint16_t>(op < 0x8000 ? r.tagRegister + op : r.tagRegister - (op & 0x7FFF));
        return true;
    case 19:
        oneShot = true;
        return true;
    case 20:
        includeSelf = op & 1;
        r.includeHidden = op & 2;
        includeOutside = op & 4;
        return true;
    case 23:
        next = jumpTo(static_cast<int>(op));
        return true;
    case 31:
        if (changeMap(c))
            next = Next::EndNow;
        return true;
    case 33:
        if (op == 0 || op > 1023)
            return true;
        // The old list goes first, then the matches of this command are handed to the action one
        // by one. selectTargets exempts command 33 from using a list, so the area is searched.
        r.freeList();
        r.hasList = true;
        r.listCapacity = static_cast<int>(op);
        act(c);
        return true;
    case 42:
        if (Item* trigger = r.triggerItem.get())
            fireMissile(static_cast<int>(op), trigger, adjustedTag(c), c.targetType, trigger->tag());
        return true;
    case 44:
        // Without bit 15 the unit is 128, so 4 gives 512; with it the radius is given directly, so
        // 0x8064 gives 100. Zero restores the default.
        radius = static_cast<int>(op & 0x8000 ? op & 0x7FFF : op * 128);
        if (radius == 0)
            radius = defaultRadius;
        return true;
    case 47:
        // Only the value is set here; afterCommand compares it with the bound in the operand.
        conditionValue = adjustedTag(c);
        return true;
    case 48:
        // For a type other than the narrator this is an ordinary action on targets.
        if (c.type() != narratorNpc)
            return false;
        narrate(static_cast<int>(op));
        return true;
    case 49:
        changeSchedule(c);
        return true;
    case 51:
    case 76:
        world_.playSample(static_cast<int>(op & 0x1FFF), c.opcode == 76, static_cast<int>(op >> 13), 100);
        return true;
    case 52:
        if (combatSystem)
            withdrawAll(*combatSystem);
        return true;
    case 53:
        if (const Item* item = r.triggerItem.get())
            world_.pushMusic(item->tag(), 1, static_cast<int>(op & 0xFF), static_cast<int>((op >> 8) * 100));
        return true;
    case 54:
        if (const Item* item = r.triggerItem.get())
            world_.popMusic(item->tag(), static_cast<int>(op * 100));
        return true;
    case 55:
        playMovie(static_cast<int>(op));
        return true;
    case 58:
        // In minutes since midnight: 0x12D0 holds before 12:00, as 0x2D0 is 720 and bit 12 asks
        // for below.
        condition = compare(op & 0x1000, world_.timeOfDay() / clockUnitsPerMinute, op & 0xFFF);
        return true;
    case 62:
        world_.setAvatarArmourLook(static_cast<int>(op));
        return true;
    case 63: {
        // Bit 15 advances the present time instead of setting it. The result stops at the day's
        // last minute: 60 minutes added at 23:30 give 23:59, not the next day.
        std::uint32_t units = (op & 0x7FFF) * clockUnitsPerMinute;
        if (op & 0x8000)
            units += world_.timeOfDay();
        world_.setTimeOfDay(std::min(units, lastMinuteOfDay));
        return true;
    }
    case 75: {
        // Tag class 0 passes tag 0 here, not the tag register. A missing item counts as quantity
        // 0, so a below test can pass without it.
        const std::uint16_t tag = c.tagBits() ? adjustedTag(c) : 0;
        const Item* found = world_.findInAvatarInventory(c.type(), tag);
        const unsigned quantity = found ? static_cast<unsigned>(world_.getProperty(found, 17)) : 0;
        condition = compare(op & 0x1000, quantity, op & 0xFFF);
        return true;
    }
    case 77:
        world_.stopSample(static_cast<int>(op >> 13));
        return true;
    case 82: {
        const int n = static_cast<int>(op & 0xFFF);
        const unsigned mode = (op >> 12) & 3;
        const int maxMana = avatar->maxMana;
        // Mode 0 sets the mana, 1 raises it together with its maximum, 2 and 3 lower both. With 10
        // of 20 and n = 5, mode 1 gives 15 of 25 and mode 2 gives 5 of 15. The base maximum
        // follows the new maximum.
        if (mode == 0) {
            avatar->mana = static_cast<std::uint16_t>(std::min(n, maxMana));
        } else if (mode == 1) {
            avatar->maxMana = avatar->baseMaxMana = static_cast<std::uint16_t>(maxMana + n);
            avatar->mana = static_cast<std::uint16_t>(std::min(avatar->mana + n, maxMana + n));
        } else {
            avatar->maxMana = avatar->baseMaxMana = static_cast<std::uint16_t>(std::max(0, maxMana - n));
            avatar->mana = static_cast<std::uint16_t>(std::clamp(avatar->mana - n, 0, static_cast<int>(avatar->maxMana)));
        }
        return true;
    }
    case 83:
        condition = compare(op & 0x1000, static_cast<unsigned>(avatar->mana), op & 0xFFF);
        return true;
    case 88:
        // All the selected elements must be available; an empty mask leaves the condition false,
        // so no jump follows.
        if (op & 0xFF) {
            condition = true;
            for (int bit = 0; bit < 8; ++bit) {
                if ((op >> bit & 1) && !world_.isHudElementAvailable(hudElementOfBit[bit]))
                    condition = false;
            }
        }
        return true;
    case 92:
        if (CameraController* camera = gameCamera()) {
            camera->overrideActive = static_cast<std::int32_t>(op & 1);
            camera->secondOverride = static_cast<std::int32_t>((op >> 1) & 1);
        }
        return true;
    case 94:
        // The lock a map change holds: every input of the avatar is refused while it is set.
        if (avatarControl)
            avatarControl->mapChangeLock = (op & 1) ? 0 : 1;
        return true;
    case 95: {
        const int n = static_cast<int>(op & 0xFF);
        // Bit 15 adds and its absence subtracts; the maximum caps the result and is not changed.
        avatar->mana = static_cast<std::uint16_t>(
            std::clamp(avatar->mana + (op & 0x8000 ? n : -n), 0, static_cast<int>(avatar->maxMana)));
        return true;
    }
    case 96:
        if (AvatarMovementCon* body = avatarBody())
            body->setBreathProtected(!(op & 1));
        return true;
    case 97:
        // Bits 0 to 3 name the skill and bits 4 to 7 the level: 0x1021 asks whether dexterity is
        // below 2.
        condition = compare(op & 0x1000, static_cast<unsigned>(skillLevel(*avatar, static_cast<int>(op & 0xF))),
                            (op >> 4) & 0xF);
        return true;
    case 98:
        changeSkill(static_cast<int>(op));
        return true;
    case 99:
        weatherSystem.fadeCommand(op & 0xFFFF);
        return true;
    case 100:
        condition = world_.canWriteData();
        return true;
    default:
        return false;
    }
}

// Bits 8 to 11 choose the change: 0 raises by one up to 3, 1 lowers by one down to 0, 2 sets the
// value if it is at most 3, and others do nothing. 0x0230 sets strength to 3.
void TriggerRun::changeSkill(int op)
{
    const int skill = op & 0xF;
    // Must precede the write below, where skill - 3 indexes the five skills.
    if (skill > 7) {
        if (system_.firstReport(TriggerSystem::SkillReport))
            logMessage("Trigger command 98 names skill %d: ignored", skill);
        return;
    }
    NPCRecord& avatar = *getNpcRecord(0);
    int level = skillLevel(avatar, skill);
    const int value = (op >> 4) & 0xF;
    switch ((op >> 8) & 0xF) {
    case 0:
        level += level < 3 ? 1 : 0;
        break;
    case 1:
        level -= level > 0 ? 1 : 0;
        break;
    case 2:
        if (value <= 3)
            level = value;
        break;
    default:
        return;
    }
    switch (skill) {
    case 0:
        avatar.setStrength(level);
        break;
    case 1:
        avatar.setDexterity(level);
        break;
    case 2:
        avatar.setIntelligence(level);
        break;
    default:
        avatar.skills[static_cast<std::size_t>(skill - 3)] = level;
        break;
    }
}

void TriggerRun::narrate(int state)
{
    Item* item = system_.registers().triggerItem.get();
    if (!item || !world_.isShown(item))
        return;
    // State 0 starts no talk and only closes what the item has open.
    if (state == 0) {
        world_.closeItemGumps(item);
        return;
    }
    // The item speaks as the narrator NPC for the talk: it takes the narrator's type and place.
    startTalkWithEntryState(state, [&] {
        system_.busy = true;
        const std::uint16_t ownType = item->type();
        item->setType(narratorNpc);
        if (npcData)
            npcData->setLiveItem(narratorNpc, item);
        item->use(world_.avatar());
        // The talk may have removed the item, so it is looked up again before its own type is put
        // back; otherwise it would remain the narrator.
        if (Item* again = system_.registers().triggerItem.get()) {
            again->setType(ownType);
            world_.setProperty(again, 89, 1);
        }
        system_.busy = false;
    });
}

// The type field names an NPC here, not a kind of item. Bit 8 calls the schedule record instead of
// setting it.
void TriggerRun::changeSchedule(const TriggerCommand& c)
{
    const int npc = c.type();
    if (!npcActivityManager || npc >= NPCDataManager::storedNpcCount)
        return;
    const int id = static_cast<int>(c.operand & 0xFF);
    if (c.operand & 0x100)
        npcActivityManager->callScheduleRecord(npc, id);
    else
        npcActivityManager->setScheduleRecord(npc, id);
}

// Null without an avatar, or when its controller is of another class.
AvatarMovementCon* TriggerRun::avatarBody()
{
    Item* avatar = world_.avatar();
    return avatar ? dynamic_cast<AvatarMovementCon*>(QOMovementCon::controllerOf(ItemHandle(avatar))) : nullptr;
}

bool TriggerRun::changeMap(const TriggerCommand& c)
{
    TriggerSystem::Registers& r = system_.registers();
    // A low byte of 0 keeps the present map, so the command can also move within it.
    const int map = (c.operand & 0xFF) ? (c.operand & 0xFF) : world_.currentMap();
    Item* marker = world_.findItemWithTag(map, destinationMarkerType, adjustedTag(c));
    if (!marker)
        return false;
    new MapChanger(map, marker, c.operand, r.triggerItem.get());
    r.freeList();
    return true;
}

void TriggerRun::playMovie(int number)
{
    if (!world_.moviesEnabled())
        return;
    // The flag keeps a second movie from pausing the sound again while the first pause still
    // stands.
    if (!system_.soundPausedByMovie) {
        world_.setSoundPaused(true);
        system_.soundPausedByMovie = true;
    }
    world_.stopAvatar();
    system_.startMovie(number, system_.registers().triggerItem);
}

// Uses a waiting list if there is one, else searches the square around the centre. Handles are
// returned because acting on one target can remove another.
std::vector<ItemHandle> TriggerRun::selectTargets(const TriggerCommand& c)
{
    TriggerSystem::Registers& r = system_.registers();
    // Reset for each command, so that turnTowardNearest cannot see a result from an earlier one.
    r.nearest.release();
    r.nearestDistance = 1.0e9f;
    // A list serves a single command: it is moved out and freed before the actions run.
    if (r.hasList && c.opcode != 33) {
        std::vector<ItemHandle> listed = std::move(r.targets);
        r.freeList();
        return listed;
    }

    std::vector<ItemHandle> targets;
    const int type = c.type();
    const bool byTag = c.tagBits() != 0;
    // With neither tag nor type everything nearby would match, so nothing is selected.
    if (!byTag && type == TriggerCommand::anyType)
        return targets;
    const std::uint16_t tag = adjustedTag(c);
    std::vector<Item*> found;
    world_.collectInSquare(centre, static_cast<float>(radius), found, static_cast<std::size_t>(-1));
    std::size_t matches = 0;
    const Item* self = r.triggerItem.get();
    for (Item* item : found) {
        if (matches >= maxCandidates)
            break;
        // With a tag, the type is checked against the item's base type; without one, against the
        // item's own type.
        if (byTag) {
            if (item->tag() != tag)
                continue;
            const Type* itemType = Type::get(item->type());
            if (type != TriggerCommand::anyType && !(itemType && itemType->baseType == type))
                continue;
        } else if (item->type() != type) {
            continue;
        }
        // Counted before the two checks below, so items they skip still use up the limit.
        ++matches;
        // An item neither shown nor dormant is taken only after command 20 with bit 2.
        if (!includeOutside && !(item->flags() & (Item::flagShown | Item::flagDormant)))
            continue;
        if (item == self && !includeSelf)
            continue;
        targets.emplace_back(item);
    }
    return targets;
}

void TriggerRun::act(const TriggerCommand& c)
{
    for (const ItemHandle& target : selectTargets(c)) {
        if (Item* item = target.get())
            runEggAction(system_, c.opcode, c.operand, item);
    }
    // Has to wait until every target has been through the action, since only then is the nearest
    // one settled.
    if (c.opcode == 29)
        turnTowardNearest(system_, c.operand);
}

TriggerRun::Next TriggerRun::afterCommand(const TriggerCommand& c)
{
    const unsigned op = c.operand;
    switch (c.opcode) {
    case 14: case 41: case 58: case 59: case 69: case 70: case 71: case 72: case 75: case 83: case 88: case 90:
    case 91: case 97: case 100:
        // The label is the top three bits; 0 there ends the script when the condition holds.
        return condition ? jumpTo(static_cast<int>(op >> 13)) : Next::Go;
    case 26:
        return condition ? jumpTo(static_cast<int>((op >> 1) & 7)) : Next::Go;
    case 79:
        // Bit 15 jumps to label 1. Without it the script ends, and that still counts as a jump.
        if (!condition)
            return Next::Go;
        if (op & 0x8000)
            return jumpTo(1);
        ++system_.registers().jumpCount;
        return Next::End;
    case 21:
    case 45:
    case 47: {
        // The high byte is the bound, the low three bits the comparison and bits 5 to 7 the label:
        // 0x0A42 jumps to label 2 when the value exceeds 10. Comparisons 6 and 7 do not hold for
        // any value.
        const unsigned value = static_cast<unsigned>(conditionValue);
        const unsigned x = op >> 8;
        bool holds = false;
        switch (op & 7) {
        case 0: holds = value == x; break;
        case 1: holds = value != x; break;
        case 2: holds = value > x; break;
        case 3: holds = value < x; break;
        case 4: holds = value >= x; break;
        case 5: holds = value <= x; break;
        default: break;
        }
        return holds ? jumpTo(static_cast<int>((op >> 5) & 7)) : Next::Go;
    }
    default:
        return Next::Go;
    }
}

TriggerRun::Next TriggerRun::jumpTo(int label)
{
    TriggerSystem::Registers& r = system_.registers();
    // The count runs over the whole script, so jumps to different labels share one limit.
    if (++r.jumpCount > maxJumps) {
        logMessage("Stopping Endless Trigger Loop!");
        return Next::End;
    }
    // Label 0 is a deliberate end; a label the script lacks ends it in the same way.
    if (label == 0)
        return Next::End;
    const int at = system_.script().findLabel(label);
    if (at < 0)
        return Next::End;
    // The loop steps past the label command.
    at_ = at;
    return Next::Go;
}
