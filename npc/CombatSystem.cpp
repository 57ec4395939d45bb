/*
 * Owns the combatants, at most one per NPC number, in a table for lookup and in a list linked
 * through nextActive for walking. Each frame update builds a work list, runs poison and combat
 * steps over it, removes the dead, then turns the target marker and picks the music. A combatant
 * destroyed during those steps leaves the table and list at once but is deleted only after the
 * walk, so pointers in use stay valid. The target lock, its marker and the music level are shared
 * state that destruction, saving and loading must keep in step with the table.
 */
#include "npc/CombatSystem.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "npc/AvatarCombatant.h"
#include "npc/Combatant.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeZoneDebug.h"
#include "platform/win/Time.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/Type.h"
#include "core/Quaternion.h"
#include "scene/Element.h"
#include "scene/WorldView.h"

CombatSystem* combatSystem = nullptr;

namespace {

// Writes a creature's change of state or action since it was last looked at to the log; the
// first state seen is only noted.
void noteStateChange(Combatant& c)
{
    const std::int32_t now = c.loggedState();
    // A state of -1 leaves stateSeen alone, so going from 5 through -1 to 7 is logged as 5 -> 7.
    // The avatar is not logged.
    if (c.npcIndex == 0 || now == -1 || now == c.stateSeen)
        return;
    if (c.stateSeen != Combatant::unseenState)
        logMessage("creature: %s NPC %d state %d -> %d", combatantClassName(c.creatureType), c.npcIndex, c.stateSeen,
                   now);
    c.stateSeen = now;
}

} // namespace

namespace {

// Flags a removed combatant's NPC loses (Poisoned, Untargetable, Charmed, HasCombatant among them).
constexpr std::uint32_t CombatFlags = 0x2 | 0x8 | 0x10 | 0x40 | 0x80 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000 |
                                      0x8000 | 0x10000 | 0x400000;
// The activity type of an NPC held for combat. requestCombat queues it, and update releases a
// holder that is left out of the work list.
constexpr std::uint16_t CombatHold = 0xffff;
// Item processes of this procType bound to a body end with its combatant.
constexpr int BodyBoundProcType = 208;
constexpr const char* CombatSounds = "Combat Sounds";
constexpr float MarkerScale = 0.5f;
constexpr float MarkerLift = 16.0f;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;

WorldView* currentView()
{
    return currentItemStore ? currentItemStore->getView() : nullptr;
}

bool isShown(const Item* item)
{
    return item && (item->flags() & Item::flagShown);
}

// How far a lock holds: the view's middle clipping distance less 100.
std::int32_t viewLockRange()
{
    // Without a view the distance is taken as 3500, which gives a range of 3400.
    const WorldView* view = currentView();
    return static_cast<std::int32_t>((view ? view->middleClip() : 3500.0f) - 100.0f);
}

} // namespace

CombatSystem::CombatSystem()
{
    combatSystem = this;
    if (!itemGroupRegistry)
        new ItemGroupRegistry;
    // The active list has at most one entry per table slot, so filling the work list each frame
    // does not reallocate.
    workList_.reserve(combatantCount);
}

namespace {

// Starts the strike-zone display unless it runs. A process the table did not take (registration
// off while a saved game's processes are rebuilt, or no free slot) would never run or be reaped:
// it goes, and the next frame's update starts it again.
void startStrikeZoneDebug()
{
    if (StrikeZoneDebug::instance())
        return;
    auto* zone = new StrikeZoneDebug;
    if (zone->getPid() == -1)
        delete zone;
}

} // namespace

CombatSystem::~CombatSystem()
{
    // The combatants are deleted first, while the item group registry and the global pointer are
    // still in place.
    reset();
    StrikeZoneDebug::forget();
    delete itemGroupRegistry;
    // A system constructed later may have taken over the global pointer, which must then stay.
    if (combatSystem == this)
        combatSystem = nullptr;
}

// The tickCount hook, when set, replaces the system clock. Callers subtract unsigned readings, so
// an interval across the wrap comes out right: from 0xfffffff0 to 0x10 is 32.
std::uint32_t CombatSystem::now() const
{
    return tickCount ? tickCount() : static_cast<std::uint32_t>(win::getTickCount());
}

void CombatSystem::reset()
{
    showTargetMarker(false, -1);
    for (Combatant*& combatant : combatants_) {
        delete combatant;
        combatant = nullptr;
    }
    // destroyCombatant empties a combatant's table slot before parking it in doomed_, so nothing
    // is deleted twice here.
    for (Combatant* combatant : doomed_)
        delete combatant;
    doomed_.clear();
    workList_.clear();
    activeHead_ = nullptr;
    targetIndex = -1;
    targetLocked = 0;
    lockRange = 1000;
    musicLevel = 0;
    musicNodeId = -1;
    musicCountdown = 0;
    musicLastTick = 0;
    avatarFighting = false;
}

// Returns null for an index out of range, -1 included, as well as for an empty slot. Much of the
// code passes unchecked indices and relies on this.
Combatant* CombatSystem::getCombatant(int npc) const
{
    return npc >= 0 && npc < combatantCount ? combatants_[static_cast<std::size_t>(npc)] : nullptr;
}

int CombatSystem::activeCount() const
{
    int n = 0;
    for (const Combatant* c = activeHead_; c; c = c->nextActive)
        ++n;
    return n;
}

// Builds the class that fits the NPC's creature type and replaces any combatant already there.
// Returns null without a live item or when the creature type is -1.
Combatant* CombatSystem::createCombatant(int npc)
{
    if (npc < 0 || npc >= combatantCount || !npcData || !npcData->liveItem(npc))
        return nullptr;
    NPCRecord& record = npcTable[npc];
    if (record.creatureType == -1)
        return nullptr;
    // Must come before the flags are set, because destroyCombatant clears HasCombatant among
    // others.
    if (combatants_[static_cast<std::size_t>(npc)])
        destroyCombatant(npc);
    record.flags |= NPCFlag::HasCombatant;
    // Hostility left from an earlier fight is dropped; a born hostile NPC gets it back at once.
    record.flags &= ~NPCFlag::Hostile;
    if (record.flags & NPCFlag::BornHostile)
        record.flags |= NPCFlag::Hostile;
    Combatant* combatant = buildCombatant(record.creatureType, npc);
    // A loaded controller keeps the callbacks its record brought back. The class's reset comes
    // from the binding of the body, once it is placed.
    if (!loading_)
        combatant->armControllerCallbacks();
    combatants_[static_cast<std::size_t>(npc)] = combatant;
    combatant->creatureType = record.creatureType;
    // New combatants go to the head, so the list runs from newest to oldest. update and loadBlock
    // both walk backwards to make up for this.
    combatant->nextActive = activeHead_;
    activeHead_ = combatant;
    resetAllegiance(*combatant);
    return combatant;
}

Combatant* CombatSystem::addCombatant(int npc)
{
    if (npc < 0 || npc >= combatantCount)
        return nullptr;
    if (Combatant* existing = combatants_[static_cast<std::size_t>(npc)])
        return existing;
    return adoptCombatant(new Combatant(npc));
}

// Takes ownership of made: it is deleted if its index is out of range, and otherwise replaces the
// NPC's current combatant. Unlike createCombatant, this does not set HasCombatant or Hostile.
Combatant* CombatSystem::adoptCombatant(Combatant* made)
{
    const int npc = made ? made->npcIndex : -1;
    if (npc < 0 || npc >= combatantCount) {
        delete made;
        return nullptr;
    }
    if (combatants_[static_cast<std::size_t>(npc)])
        destroyCombatant(npc);
    combatants_[static_cast<std::size_t>(npc)] = made;
    made->creatureType = npcTable[npc].creatureType;
    made->nextActive = activeHead_;
    activeHead_ = made;
    resetAllegiance(*made);
    return made;
}

// A nonzero item tag decides the side before anything else, even for the avatar. Without one, the
// group is the base type of the body's item type, or -1 if there is no body or type.
void CombatSystem::resetAllegiance(Combatant& combatant)
{
    const Item* item = combatant.bodyItem();
    if (item && item->tag() != 0) {
        combatant.allegiance = Allegiance::Tag;
        combatant.group = static_cast<std::int16_t>(item->tag());
        return;
    }
    combatant.allegiance = combatant.npcIndex == 0 ? Allegiance::Avatar : Allegiance::Type;
    const Type* type = item ? Type::get(item->type()) : nullptr;
    combatant.group = static_cast<std::int16_t>(type ? type->baseType : -1);
}

void CombatSystem::unlink(Combatant* combatant)
{
    // Walking the address of each link lets the head be removed like any other entry. A combatant
    // that is not in the list is left alone.
    for (Combatant** link = &activeHead_; *link; link = &(*link)->nextActive) {
        if (*link == combatant) {
            *link = combatant->nextActive;
            combatant->nextActive = nullptr;
            return;
        }
    }
}

// Every step that looks the combatant up, such as moving the lock, comes before its table slot is
// cleared. The object itself is freed last, or later still during update.
void CombatSystem::destroyCombatant(int npc)
{
    Combatant* combatant = getCombatant(npc);
    if (!combatant)
        return;
    if (targetIndex == npc) {
        // The lock moves on to the candidate after this one (a dead one is no candidate, so its
        // lock is released); a lock the cycle could not move is released.
        cycleTarget();
        if (targetIndex == npc)
            releaseTarget(true);
    }
    for (Combatant* other = activeHead_; other; other = other->nextActive) {
        if (other == combatant)
            continue;
        // Combatants charmed by this NPC go back to their saved side, since their group would
        // otherwise name an NPC without a combatant.
        if (other->allegiance == Allegiance::Group && other->group == npc) {
            other->charmer = -1;
            other->allegiance = other->savedAllegiance;
            other->group = other->savedGroup;
            other->record().flags &= ~NPCFlag::Charmed;
        }
        other->attackers.remove(npc);
        other->opponents.remove(npc);
        if (other->target == npc)
            other->target = -1;
        other->removeTarget(combatant);
        if (other->candidates == combatant)
            other->candidates = combatant->nextCandidate;
    }
    // The work list keeps its order: an entry not yet run is simply skipped.
    std::replace(workList_.begin(), workList_.end(), combatant, static_cast<Combatant*>(nullptr));
    NPCRecord& record = npcTable[npc];
    record.flags &= ~CombatFlags;
    // Attachments hung on the body for a time are taken off now, as the slots that count down
    // their time go with the combatant.
    for (Combatant::TimedAttachment& slot : combatant->timedAttachments) {
        if (slot.id != 0)
            record.detachBodyAttachment(static_cast<std::uint32_t>(slot.id));
        slot = Combatant::TimedAttachment{};
    }
    if (Item* body = npcData ? npcData->liveItem(npc) : nullptr)
        killItemProcesses(body, BodyBoundProcType);
    unlink(combatant);
    combatants_[static_cast<std::size_t>(npc)] = nullptr;
    // During the work list walk this may be called from within the combatant's own step, so
    // deletion waits until update has finished the walk.
    if (running_)
        doomed_.push_back(combatant);
    else
        delete combatant;
    if (record.stateFlags & NPCStateFlag::DestroyBodyWithCombatant) {
        // The flag is cleared before the body is destroyed, so the request is carried out once.
        // The body is looked up again because its processes have just been ended.
        record.stateFlags &= ~NPCStateFlag::DestroyBodyWithCombatant;
        if (Item* body = npcData ? npcData->liveItem(npc) : nullptr; body && currentItemStore && currentItemStore->ownsRecord(body))
            destroyItemInMap(body, currentItemStore->getMapNumber());
    }
}

void CombatSystem::update(std::uint32_t frameStep)
{
    frameStep_ = frameStep;
    startStrikeZoneDebug();
    workList_.clear();
    for (Combatant* c = activeHead_; c; c = c->nextActive) {
        NPCRecord& npc = c->record();
        // A combatant with no hit points is left out unless keepWhenDown says otherwise, and a
        // passive one is always left out. Both stay in the active list, so their timers and
        // recovery still run.
        if ((npc.hitPoints != 0 || c->keepWhenDown()) && !(npc.stateFlags & NPCStateFlag::Passive))
            workList_.push_back(c);
        else if (npc.activityType == CombatHold)
            NPCActivityManager::releaseCombatHold(c->npcIndex);
    }
    for (Combatant* c = activeHead_; c; c = c->nextActive)
        c->tickTimers(frameStep);

    running_ = true;
    // The list was filled newest first, so walking it backwards runs the oldest first: combatants
    // added as 5, 9, 12 are stored 12, 9, 5 and run as 5, 9, 12. One created during the walk waits
    // for the next frame.
    for (std::size_t i = workList_.size(); i-- > 0;) {
        Combatant* c = workList_[i];
        // destroyCombatant blanks the entries of combatants removed by an earlier step.
        if (!c)
            continue;
        // Counted in updates, not milliseconds.
        if (c->scanCooldown > 0)
            --c->scanCooldown;
        tickPoison(*c, frameStep);
        // The poison hit may have destroyed this combatant. Reading npcIndex still works because
        // the object waits in doomed_.
        if (!getCombatant(c->npcIndex))
            continue;
        noteStateChange(*c);
        // The order matters: a frozen combatant does not look for a target, and an engaged one
        // skips acquireTarget. canAct is asked last, so a target can be acquired even when no
        // action follows.
        if (!c->frozen && (c->engaged == 1 || c->acquireTarget()) && c->canAct()) {
            if (c->withdrawing)
                c->disengage();
            else
                c->combatStep(frameStep);
        }
        noteStateChange(*c);
    }
    // Cleared before the parked combatants are deleted; from here on destroyCombatant deletes
    // directly.
    running_ = false;
    workList_.clear();
    for (Combatant* c : doomed_)
        delete c;
    doomed_.clear();

    if (itemGroupRegistry)
        itemGroupRegistry->update(frameStep);

    for (Combatant* c = activeHead_; c;) {
        // Read ahead because destroyCombatant frees c at once here.
        Combatant* next = c->nextActive;
        // Removal goes by the Dead flag, not by hit points, so a combatant at 0 keeps its place
        // until that flag is set.
        if (c->record().flags & NPCFlag::Dead)
            destroyCombatant(c->npcIndex);
        else
            c->tickRecovery(frameStep);
        c = next;
    }

    if (marker_) {
        const std::uint32_t t = now();
        // The turn follows clock time instead of frameStep: 500 ms turns the marker by half of
        // markerDegreesPerSecond.
        markerYaw -= static_cast<float>(t - markerLastTick) * 0.001f * markerDegreesPerSecond * DegreesToRadians;
        markerLastTick = t;
        placeMarker();
    }
    chooseMusic();
}

void CombatSystem::engageCombatant(int npc, bool rally)
{
    if (Combatant* c = getCombatant(npc))
        c->engage(rally);
}

void CombatSystem::requestCombat(int npc, int argument)
{
    Combatant* c = getCombatant(npc);
    if (!c || c->engaged)
        return;
    // The combat hold: once the NPC's running activity has wound down, the activity manager starts
    // the combat activity, which engages with the argument as its rally flag.
    NPCRecord& record = npcTable[npc];
    record.pendingActivityType = CombatHold;
    record.pendingActivityArg = static_cast<std::int16_t>(argument);
}

void CombatSystem::notifyAllCombatantDied(Combatant* combatant)
{
    for (Combatant* c = activeHead_; c; c = c->nextActive)
        if (c != combatant)
            c->onCombatantDied(combatant);
}

// Returns the first match in list order, which is the newest combatant in the sphere, not the
// nearest.
Combatant* CombatSystem::findCombatantInSphere(const Sphere& sphere, const Combatant* excluded) const
{
    for (Combatant* c = activeHead_; c; c = c->nextActive)
        if (c != excluded && c->isInStrikeSphere(sphere))
            return c;
    return nullptr;
}

// Unlike the overload that takes an attacker, this one records nothing in struckThisSwing, so a
// repeated call can return the same combatants.
std::vector<Combatant*> CombatSystem::collectStruck(const Sphere& sphere, const Combatant* excluded) const
{
    std::vector<Combatant*> struck;
    for (Combatant* c = activeHead_; c; c = c->nextActive)
        if (c != excluded && c->isInStrikeSphere(sphere))
            struck.push_back(c);
    return struck;
}

// An AvatarCombatant answers by its drawn weapon alone. For another class in slot 0,
// avatarFighting or being engaged counts.
bool CombatSystem::isAvatarInCombat() const
{
    const Combatant* avatar = getCombatant(0);
    // The avatar's own combatant is in combat while its weapon is drawn.
    if (const auto* own = dynamic_cast<const AvatarCombatant*>(avatar))
        return own->isWeaponDrawn();
    return avatar && (avatarFighting || avatar->engaged);
}

void CombatSystem::toggleAvatarWeapon()
{
    if (!getCombatant(0))
        return;
    if (auto* avatar = dynamic_cast<AvatarCombatant*>(getCombatant(0))) {
        avatar->toggleWeapon();
        // The Hostile flag is read back after the toggle, so avatarFighting follows what the
        // avatar's combatant actually did.
        avatarFighting = (npcTable[0].flags & NPCFlag::Hostile) != 0;
        logMessage("combat: avatar weapon %s", avatarFighting ? "drawn" : "put away");
        return;
    }
    avatarFighting = !avatarFighting;
    NPCRecord& avatar = npcTable[0];
    if (avatarFighting) {
        avatar.flags |= NPCFlag::Hostile;
    } else {
        avatar.flags &= ~NPCFlag::Hostile;
        // Putting the weapon away ends the lock without its release sound.
        releaseTarget(false);
    }
    logMessage("combat: avatar weapon %s", avatarFighting ? "drawn" : "put away");
}

void CombatSystem::playAvatarSound(const char* category) const
{
    if (Item* avatar = npcData ? npcData->liveItem(0) : nullptr)
        avatar->playSound(category, CombatSounds, 0);
}

// The sound marks the lock going on, not its move from one target to another. The range is
// refreshed even when the target stays the same, so it follows the current view.
void CombatSystem::lockTarget(int npc)
{
    if (!targetLocked)
        playAvatarSound("Reserved 0");
    targetLocked = 1;
    lockRange = viewLockRange();
    if (npc == targetIndex)
        return;
    if (targetIndex != -1)
        showTargetMarker(false, targetIndex);
    targetIndex = npc;
    if (npc != -1) {
        logMessage("combat: lock NPC %d", npc);
        showTargetMarker(true, npc);
    }
}

// targetLocked is tested for the sound and the log before it is cleared, so releasing when nothing
// is locked is silent.
void CombatSystem::releaseTarget(bool playSound)
{
    if (targetIndex != -1)
        showTargetMarker(false, targetIndex);
    if (targetLocked && playSound)
        playAvatarSound("Reserved 1");
    if (targetLocked)
        logMessage("combat: lock released");
    targetLocked = 0;
    targetIndex = -1;
}

// Ends the lock without sound or log entry, whatever the target.
void CombatSystem::dropLock()
{
    showTargetMarker(false, -1);
    targetLocked = 0;
    targetIndex = -1;
}

void CombatSystem::showTargetMarker(bool show, int npc)
{
    // An existing marker is removed first in both cases, so there is one at most. When hiding, npc
    // is not used.
    if (marker_) {
        // The element must leave the draw list before it is deleted, or the view would keep a
        // dangling pointer.
        if (WorldView* view = currentView(); view && (marker_->flags & Element::FlagInDrawList))
            view->removeFromDrawList(marker_);
        delete marker_;
        marker_ = nullptr;
    }
    if (!show || !getCombatant(npc))
        return;
    const Type* type = Type::get(markerType);
    WorldView* view = currentView();
    if (!type || !view)
        return;
    marker_ = getAppearanceElement(type->defaultAppearance);
    if (!marker_)
        return;
    marker_->flags |= Element::FlagNoSizeCull;
    marker_->setScale(Vector3(MarkerScale, MarkerScale, MarkerScale));
    // Starts the clock for the marker's turn, so the next update does not count the time before it
    // appeared.
    markerLastTick = now();
    // The position comes from targetIndex, not from npc, so callers set targetIndex before they
    // show the marker.
    placeMarker();
    view->addToDrawList(marker_);
    logMessage("combat: marker over NPC %d", npc);
}

// Needs a marker: marker_ is used without a check.
void CombatSystem::placeMarker()
{
    marker_->setOrientation(Quaternion::fromAxisLetter('Z', markerYaw));
    marker_->setPosition(getTargetMarkerPosition());
}

// With no target, locks the visible candidate with the lowest score. With one, moves to the next
// higher score, and releases the lock at the end of the list or if the next one is out of range or
// unseen. With scores 120, 300 and 900 and a range of 3400, a lock on 300 moves to 900, and the
// call after that releases it.
void CombatSystem::cycleTarget()
{
    Combatant* avatar = getCombatant(0);
    if (!avatar || !isAvatarInCombat())
        return;
    avatar->scanForTargets(true, -1.0f);
    std::vector<Combatant*> sorted;
    for (Combatant* c = avatar->candidates; c; c = c->nextCandidate)
        sorted.push_back(c);
    // The stable sort keeps candidates with equal scores in scan order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Combatant* a, const Combatant* b) { return a->score < b->score; });
    if (targetIndex < 0) {
        if (!sorted.empty() && avatar->canSee(sorted.front()->npcIndex))
            lockTarget(sorted.front()->npcIndex);
        return;
    }
    const auto current = std::find_if(sorted.begin(), sorted.end(),
                                      [this](const Combatant* c) { return c->npcIndex == targetIndex; });
    // A target missing from the new scan has no successor, so its lock is released below.
    if (current != sorted.end() && current + 1 != sorted.end()) {
        const Combatant* next = *(current + 1);
        if (next->score < static_cast<float>(lockRange) && avatar->canSee(next->npcIndex)) {
            lockTarget(next->npcIndex);
            return;
        }
    }
    releaseTarget(true);
}

void CombatSystem::targetLockKey()
{
    if (!targetLocked)
        cycleTarget();
    else
        releaseTarget(true);
}

// Returns null when the locked NPC's item is not shown, even though the lock itself stays.
Item* CombatSystem::getTargetItem() const
{
    if (targetIndex < 0 || !npcData)
        return nullptr;
    Item* item = npcData->liveItem(targetIndex);
    return isShown(item) ? item : nullptr;
}

Vector3 CombatSystem::getTargetMarkerPosition() const
{
    const Combatant* target = getCombatant(targetIndex);
    if (!target)
        return Vector3();
    Vector3 p = target->position();
    p.z += target->bodyHeight() + MarkerLift;
    return p;
}

// Tests run from the highest level down and the first match wins: creature type 36 alone gives 2,
// but with FoeClassA it gives 4.
int CombatSystem::musicLevelOf(int npc)
{
    const NPCRecord* record = getNpcRecord(npc);
    if (!record)
        return 0;
    const int type = record->creatureType;
    if (type == 56)
        return 6;
    if (record->stateFlags & NPCStateFlag::FoeClassB)
        return 5;
    if (record->stateFlags & NPCStateFlag::FoeClassA)
        return 4;
    const Item* item = npcData ? npcData->liveItem(npc) : nullptr;
    if (type == 9 || type == 10 || (item && item->type() == 154))
        return 3;
    for (int t : {36, 37, 38, 39, 40, 42, 49, 62, 63})
        if (type == t)
            return 2;
    for (int t : {1, 3, 14, 15, 17, 20, 23, 25, 32, 52, 55})
        if (type == t)
            return 1;
    return 0;
}

// The old piece is popped under the node number it was pushed with, so this must come before the
// number changes. From -1, the first piece is pushed as -2; a change of level then pops -2 and
// pushes -3.
void CombatSystem::setMusic(int level)
{
    if (soundManager && musicLevel != 0)
        soundManager->popMusic(musicNodeId, musicFadeMs);
    if (level != 0) {
        --musicNodeId;
        if (soundManager)
            soundManager->pushMusic(musicNodeId, 0, musicEntries[static_cast<std::size_t>(level)], musicFadeMs);
    }
    if (level != musicLevel)
        logMessage("combat: music %d", level);
    musicLevel = level;
}

// Takes the highest level among the avatar's opponents in range. A new nonzero level starts at
// once. At level 0 the music stops at once if no opponents are left, but runs on for a grace
// period while some remain.
void CombatSystem::chooseMusic()
{
    const Combatant* avatar = getCombatant(0);
    int level = 0;
    for (int i = 0; avatar && i < avatar->opponents.getCount(); ++i) {
        const int npc = avatar->opponents[i];
        const Combatant* c = getCombatant(npc);
        if (!c || !c->drivesCombatMusic || avatar->distanceTo(npc, false, false) > musicRange)
            continue;
        level = std::max(level, musicLevelOf(npc));
    }
    if (level == musicLevel)
        return;
    if (level != 0) {
        setMusic(level);
        return;
    }
    if (avatar && avatar->opponents.getCount() != 0) {
        const std::uint32_t t = now();
        // A countdown of 0 means none is running, so the first pass only starts it. Later passes
        // subtract the clock time since the last one.
        if (musicCountdown == 0) {
            musicCountdown = musicGraceMs;
            musicLastTick = t;
            return;
        }
        musicCountdown -= static_cast<std::int32_t>(t - musicLastTick);
        musicLastTick = t;
        if (musicCountdown <= 0) {
            setMusic(0);
            musicCountdown = 0;
        }
        return;
    }
    setMusic(0);
}

// Writes the block in the order loadBlock reads it, so a change here needs the same change there
// and a new version number. After a failed write, ok skips the remaining ones.
bool CombatSystem::save(std::FILE* stream) const
{
    std::vector<const Combatant*> saved;
    for (const Combatant* c = activeHead_; c; c = c->nextActive) {
        if (isShown(c->bodyItem()))
            saved.push_back(c);
        else
            logMessage("combat: NPC %d is not in the fast area and is not saved", c->npcIndex);
    }
    bool ok = SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(static_cast<std::int32_t>(saved.size()), stream);
    // The indices come before all the records, so loading can create every combatant before it
    // reads the first record.
    for (const Combatant* c : saved)
        ok = ok && SaveStream::writeI32(c->npcIndex, stream);
    for (const Combatant* c : saved)
        ok = ok && c->save(stream);
    // A missing lock is stored as -1, which getCombatant turns down on loading.
    const bool locked = targetLocked && targetIndex != -1;
    ok = ok && SaveStream::writeI32(musicLevel, stream) && SaveStream::writeI32(musicNodeId, stream) &&
         SaveStream::writeI32(musicCountdown, stream) && SaveStream::writeI32(locked ? targetIndex : -1, stream);
    std::vector<std::pair<const Combatant*, std::int32_t>> remade;
    // Only slots in use that carry a remakeType are described; the rest cannot be hung on a
    // rebuilt body.
    for (const Combatant* c : saved)
        for (std::size_t i = 0; i < c->timedAttachments.size(); ++i)
            if (c->timedAttachments[i].id != 0 && c->timedAttachments[i].remakeType != 0)
                remade.emplace_back(c, static_cast<std::int32_t>(i));
    ok = ok && SaveStream::writeI32(static_cast<std::int32_t>(remade.size()), stream);
    for (const auto& [c, i] : remade) {
        const Combatant::TimedAttachment& slot = c->timedAttachments[static_cast<std::size_t>(i)];
        ok = ok && SaveStream::writeI32(c->npcIndex, stream) && SaveStream::writeI32(i, stream) &&
             SaveStream::writeI32(slot.remakeType, stream) && SaveStream::writeI32(slot.selector, stream) &&
             savefields::writeVector(stream, slot.placement.position) &&
             savefields::writeQuaternion(stream, slot.placement.orientation) &&
             savefields::writeVector(stream, slot.placement.scale);
    }
    return ok;
}

bool CombatSystem::load(std::FILE* stream)
{
    // The load ended every process; the strike-zone display lives on.
    startStrikeZoneDebug();
    // Tells createCombatant not to arm the controller callbacks again. Reading happens in a
    // separate function so that its early returns cannot leave the flag set.
    loading_ = true;
    const bool loaded = loadBlock(stream);
    loading_ = false;
    return loaded;
}

bool CombatSystem::loadBlock(std::FILE* stream)
{
    std::int32_t version = 0, count = 0;
    // The count is checked before it sizes the index list, so a damaged block cannot ask for a
    // huge allocation.
    if (!SaveStream::readI32(version, stream) || version < 1 || version > saveVersion ||
        !SaveStream::readI32(count, stream) || count < 0 || count > combatantCount) {
        logMessage("combat block: version or count out of range");
        return false;
    }
    std::vector<std::int32_t> indices(static_cast<std::size_t>(count));
    for (std::int32_t& index : indices)
        if (!SaveStream::readI32(index, stream) || index < 0 || index >= combatantCount) {
            logMessage("combat block: NPC index out of range");
            return false;
        }
    // Each new combatant goes to the head of the list, so creating them backwards restores the
    // saved order: for 7, 3, 9 they are made as 9, 3, 7 and the list reads 7, 3, 9.
    for (std::size_t i = indices.size(); i-- > 0;) {
        const int npc = indices[i];
        // A combatant needs the NPC's live item; without one its record would stay in the stream
        // and misread what follows.
        if (!createCombatant(npc)) {
            logMessage("combat block: NPC %d cannot be given its combatant", npc);
            return false;
        }
        if (!isShown(npcData ? npcData->liveItem(npc) : nullptr))
            logMessage("combat block: NPC %d is not in the fast area", npc);
    }
    // Each loaded combatant's timed attachments as its record held them.
    std::vector<std::pair<std::int32_t, std::array<Combatant::TimedAttachment, Combatant::timedAttachmentCount>>>
        loadedSlots;
    // The records are read forwards, in the order they were written, and each starts where the
    // last one ended.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        Combatant* c = getCombatant(indices[i]);
        // The reset comes before load, so it cannot wipe the values just read.
        if (c->resetsOnLoad())
            c->resetCombatState();
        if (!c->load(stream))
            return false;
        // The loaded body's model was built afresh from its appearance and equipment, without what
        // hung on it for a while (a blood spray, a stuck arrow): the saved numbers of those subtrees
        // name nothing of it, or what the new model numbered alike, which their end would take off.
        // Those the block describes are hung on it again below.
        loadedSlots.emplace_back(c->npcIndex, c->timedAttachments);
        for (Combatant::TimedAttachment& slot : c->timedAttachments)
            slot = Combatant::TimedAttachment{};
        // The state it was saved in was logged before the save: changes from it are logged as ever.
        if (const std::int32_t state = c->loggedState(); state != -1)
            c->stateSeen = state;
    }
    // Read whole before any is kept: a block cut inside them leaves the music as it was.
    std::int32_t level = musicLevel, node = musicNodeId, countdown = musicCountdown, lock = -1;
    // Level and node are present from version 2, the countdown from 3, the lock from 4 and the
    // attachments from 5. For a lower version the music values stay as they are and no lock is
    // restored.
    if (version > 1 && (!SaveStream::readI32(level, stream) || !SaveStream::readI32(node, stream)))
        return false;
    if (version > 2 && !SaveStream::readI32(countdown, stream))
        return false;
    if (version > 3 && !SaveStream::readI32(lock, stream))
        return false;
    std::int32_t remadeCount = 0;
    if (version > 4 && (!SaveStream::readI32(remadeCount, stream) || remadeCount < 0 ||
                        remadeCount > combatantCount * Combatant::timedAttachmentCount))
        return false;
    std::vector<std::pair<std::int32_t, Combatant::TimedAttachment>> remade;
    for (std::int32_t n = 0; n < remadeCount; ++n) {
        std::int32_t npc = 0, slotIndex = 0;
        Combatant::TimedAttachment slot;
        if (!SaveStream::readI32(npc, stream) || !SaveStream::readI32(slotIndex, stream) ||
            !SaveStream::readI32(slot.remakeType, stream) || !SaveStream::readI32(slot.selector, stream) ||
            !savefields::readVector(stream, slot.placement.position) ||
            !savefields::readQuaternion(stream, slot.placement.orientation) ||
            !savefields::readVector(stream, slot.placement.scale))
            return false;
        // The slot's number and time come from the combatant's own record.
        const auto saved = std::find_if(loadedSlots.begin(), loadedSlots.end(),
                                        [npc](const auto& entry) { return entry.first == npc; });
        // An entry with no matching combatant or slot is skipped only after it has been read
        // whole, so the stream stays in place for the next one.
        if (saved == loadedSlots.end() || slotIndex < 0 || slotIndex >= Combatant::timedAttachmentCount)
            continue;
        const Combatant::TimedAttachment& kept = saved->second[static_cast<std::size_t>(slotIndex)];
        slot.id = kept.id;
        slot.msLeft = kept.msLeft;
        // NPC and slot are packed into one number and taken apart again below by division and
        // remainder. With 4 slots each, NPC 7 and slot 2 would give 30, and 30 / 4 is 7 with 2
        // left over.
        remade.emplace_back(npc * Combatant::timedAttachmentCount + slotIndex, slot);
    }
    for (const auto& [key, slot] : remade)
        if (Combatant* c = getCombatant(key / Combatant::timedAttachmentCount))
            c->timedAttachments[static_cast<std::size_t>(key % Combatant::timedAttachmentCount)] = slot;
    // Runs after all the slots are filled in, so each combatant remakes its attachments from the
    // complete set.
    for (const auto& [npc, slots] : loadedSlots)
        if (Combatant* c = getCombatant(npc))
            c->remakeTimedAttachments();
    // Keeps a stored level within the range musicLevelOf can return.
    musicLevel = std::clamp(level, 0, 6);
    musicNodeId = node;
    musicCountdown = countdown;
    // A running countdown goes on from the present, so time that passed before the load is not
    // taken off it.
    if (musicCountdown > 0)
        musicLastTick = now();
    // The lock comes back as it was, with its marker: no sound and no move of the lock.
    if (getCombatant(lock)) {
        targetLocked = 1;
        lockRange = viewLockRange();
        // Set before the marker is shown, since the marker takes its position from it.
        targetIndex = lock;
        showTargetMarker(true, lock);
    }
    return true;
}
