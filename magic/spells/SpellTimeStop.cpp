/*
 * Swaps the global run mask for one that halts other processes, and puts the old one back when the
 * last time stop ends. The cast contact, the animation's end or a missing animation sets result to
 * 1 and stage to 2; the next run() then stops time and counts upkeep until fail(). The old mask is
 * handed between overlapping time stops, in the constructor on the way in and in terminate() on
 * the way out. The destructor covers a spell deleted without terminate().
 */
#include "magic/spells/SpellTimeStop.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellMaker.h"
#include "scene/WorldView.h"
#include "world/Item.h"

namespace spelltimestop {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int Stopping = 1;

} // namespace spelltimestop

SpellTimeStop::SpellTimeStop(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellTimeStop");
    setRunMask(AllRunMask);
    savedRunMask = getGlobalRunMask();
    // During another stop the mask read above may already be 64, so the earlier spell's saved mask
    // replaces it. Its phase is copied too: joining at result 1 and stage 3 goes straight to
    // upkeep, with no animation.
    if (magicManager)
        if (Spell* next = magicManager->getNextOfKind(this); next && next->getSpellId() == SpellNumber) {
            result = next->getResult();
            stage = next->getStage();
            savedRunMask = static_cast<SpellTimeStop*>(next)->savedRunMask;
        }
    if (auto lock = GreatSpellServices::get().lockSaving) {
        lock(true);
        holdsSaveLock = true;
    }
}

SpellTimeStop::SpellTimeStop()
{
    procType = ProcType;
    setName("SpellTimeStop");
    setRunMask(AllRunMask);
}

SpellTimeStop::~SpellTimeStop()
{
    // Deleted without its end, as a load or a new game clears every process: the game that follows
    // starts with time running, so the view's materials move again.
    if (!ended && !hasFlag(FlagTerminated) && !loaded && result == spelltimestop::Stopping && stage == 3)
        setMaterialsRunning(true);
    releaseSaveLock();
}

void SpellTimeStop::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellTimeStop>, []() -> Spell* { return new SpellTimeStop; });
}

int SpellTimeStop::load(std::FILE*)
{
    loaded = true;
    return 1;
}

void SpellTimeStop::releaseSaveLock()
{
    // Both terminate() and the destructor come here; the flag keeps the lock from being released
    // twice.
    if (!holdsSaveLock)
        return;
    holdsSaveLock = false;
    if (auto lock = GreatSpellServices::get().lockSaving)
        lock(false);
}

void SpellTimeStop::setMaterialsRunning(bool running)
{
    if (WorldView* view = spellView())
        view->stepMaterials = running;
}

void SpellTimeStop::onCastContact(int, int)
{
    fireEndCallback();
    result = spelltimestop::Stopping;
    stage = 2;
}

void SpellTimeStop::onCastAnimationEnd(int)
{
    if (hasEndCallback()) {
        fireEndCallback();
        result = spelltimestop::Stopping;
        stage = 2;
    }
}

void SpellTimeStop::stopTime()
{
    setGlobalRunMask(TimeStoppedMask);
    upkeepMs = 0;
    stage = 3;
    setMaterialsRunning(false);
    logMessage("magic: time stopped");
}

void SpellTimeStop::run()
{
    if (loaded) {
        fail();
        return;
    }
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0 && stage == 2) {
        if (!playCastAnimation()) {
            fireEndCallback();
            result = spelltimestop::Stopping;
            stage = 2;
            return;
        }
        startSpellCameraOnTarget(casterItem);
        SpellEffectStarter::atItem(SpellNumber, 2, casterItem, spelltimestop::noWords);
        // With result still 0, stage 3 only waits: later runs return below until the contact or
        // the animation's end sets result.
        stage = 3;
        return;
    }
    if (result != spelltimestop::Stopping)
        return;
    if (stage == 2)
        stopTime();
    if (stage != 3)
        return;
    // Real time is needed because the world clock's step is 0 while time is stopped. With steps of
    // 4000 ms an instant cast reaches 4000, 8000 and 12000, and ends on the third.
    upkeepMs += GreatSpellServices::realStepMs();
    const bool over = (castFlags & InstantCast) ? upkeepMs >= itemCastDurationMs : !payUpkeep();
    if (over)
        fail();
}

void SpellTimeStop::terminate()
{
    if (!ended && !hasFlag(FlagTerminated) && !loaded) {
        Spell* next = magicManager ? magicManager->getNextOfKind(this) : nullptr;
        if (next && next->getSpellId() == SpellNumber) {
            // Another time stop remains, so the global mask is left alone and only the value to
            // restore is passed on.
            static_cast<SpellTimeStop*>(next)->savedRunMask = savedRunMask;
        } else {
            const bool wasStopped = getGlobalRunMask() == TimeStoppedMask;
            setGlobalRunMask(savedRunMask);
            setMaterialsRunning(true);
            if (wasStopped)
                logMessage("magic: time resumed");
        }
    }
    releaseSaveLock();
    Spell::terminate();
}
