/*
 * Splits the work between two processes: the spell handles the camera and the choice of aim, and
 * the companion counts the time and starts the bursts. They know each other only by pid and look
 * it up at each use, so either may already be gone. When the flame runs out the companion fails
 * the spell, and the spell's destructor in turn fails the companion. Each aim() gives the camera
 * back, reads the selection, passes a picked marker to the companion and then takes the camera
 * again. The camera hooks are one set shared by all casts.
 */
#include "magic/spells/SpellFlameThrower.h"

#include "core/ProcessTable.h"
#include "effects/PoofSpellSounds.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/SpellInfo.h"
#include "magic/spells/SpellMaker.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cstring>

namespace spellflamethrower {

SpellFlameThrower::Camera camera;

constexpr int noWords[4] = {-1, -1, -1, -1};

bool cameraScripted()
{
    return camera.isScripted && camera.isScripted();
}

void endScriptedControl()
{
    if (camera.end)
        camera.end();
}

// The companion under the pid, when a process of that class is registered there.
StaticFlameThrower* companionAt(int pid)
{
    Process* process = getProcess(pid);
    // The name is compared before the cast below, because a pid alone does not tell which class of
    // process holds it.
    if (!process || process->hasFlag(Process::FlagTerminated) ||
        std::strcmp(process->getName(), "StaticFlameThrower") != 0)
        return nullptr;
    return static_cast<StaticFlameThrower*>(process);
}

void failProcess(int pid)
{
    // A missing or already terminated process is ignored, so the companion can call this on step
    // after step.
    if (Process* process = getProcess(pid); process && !process->hasFlag(Process::FlagTerminated))
        process->fail();
}

} // namespace spellflamethrower

void SpellFlameThrower::setCamera(const Camera& bound)
{
    spellflamethrower::camera = bound;
}

const SpellFlameThrower::Camera& SpellFlameThrower::boundCamera()
{
    return spellflamethrower::camera;
}

SpellFlameThrower::SpellFlameThrower(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                     int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = 0;
    setName("SpellFlameThrower");
    // Created with the spell and still without a target. Its clock runs from its own first step,
    // whether or not a point has been picked.
    companionPid = (new StaticFlameThrower(casterItem, getPid()))->getPid();
}

// The cleanup sits in the destructor so that it happens whichever way the spell ended. The camera
// is given back only while it is under scripted control.
SpellFlameThrower::~SpellFlameThrower()
{
    if (spellflamethrower::cameraScripted())
        spellflamethrower::endScriptedControl();
    spellflamethrower::failProcess(companionPid);
    holdCastPose();
    fireEndCallback();
}

void SpellFlameThrower::terminate()
{
    // After a cancel or the pick of another item the aim is a marker the spell no longer holds.
    if (!ended && !hasFlag(FlagTerminated))
        if (StaticFlameThrower* companion = spellflamethrower::companionAt(companionPid))
            if (Item* aimed = companion->getTarget().get(); isMarker(aimed) && aimed != target.get())
                destroyItem(aimed);
    Spell::terminate();
}

bool SpellFlameThrower::isMarker(const Item* item)
{
    return Item::isLive(item) && item->type() == MarkerType;
}

void SpellFlameThrower::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellFlameThrower>);
}

void SpellFlameThrower::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    // A caster with no record passes this test; only a record with 0 hit points ends the spell.
    if (const NPCRecord* record = MagicManager::manaRecord(casterItem); record && record->hitPoints == 0) {
        fail();
        return;
    }
    if (result != 0)
        return;
    if (stage == 2) {
        playCastAnimation();
        createdItem = SpellEffectStarter::itemToItem(SpellNumber, CastVariant, casterItem, casterItem, spellflamethrower::noWords);
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        // The stage stays at 3 from here on, so each later run, such as the one after a pick or a
        // cancel, goes to aim().
        stage = 3;
    } else if (stage == 3) {
        aim();
    }
}

void SpellFlameThrower::aim()
{
    // Control is given back first and taken again at the end of this method, which makes one round
    // per pick.
    spellflamethrower::endScriptedControl();
    // The marker of the cast or of the last pick: once neither the selection nor the aim, nobody
    // would ever destroy it.
    Item* previous = target.get();
    target = spellflamethrower::camera.selection ? spellflamethrower::camera.selection() : nullptr;
    Item* picked = target.get();
    StaticFlameThrower* companion = spellflamethrower::companionAt(companionPid);
    if (isMarker(picked)) {
        if (!companion) {
            fail();
            return;
        }
        // Read before setTarget() overwrites it. Comparing it with the new pick keeps a marker
        // that was picked twice from being destroyed while it is the aim.
        Item* replaced = companion->getTarget().get();
        companion->setTarget(target);
        if (isMarker(replaced) && replaced != picked)
            destroyItem(replaced);
    }
    // Say the cast's marker is A and the player picks marker B: the companion now aims at B, so A
    // is destroyed. If a pick of some other item follows, B is no longer the selection but is
    // still the aim, so it stays.
    if (isMarker(previous) && previous != picked && (!companion || companion->getTarget().get() != previous))
        destroyItem(previous);
    // Skipped while the camera is still scripted after the release above. A spell without an info
    // row passes 0 as the mode.
    if (!spellflamethrower::cameraScripted() && spellflamethrower::camera.begin) {
        const SpellInfo* row = info();
        spellflamethrower::camera.begin(this, static_cast<std::int32_t>(row ? row->flags : 0u), ScriptedArgument);
    }
}

StaticFlameThrower::StaticFlameThrower(Item* casterItem, int owner) : caster(casterItem), ownerPid(owner)
{
    setName("StaticFlameThrower");
    procType = 0;
}

StaticFlameThrower::~StaticFlameThrower()
{
    target.release();
    caster.release();
}

void StaticFlameThrower::run()
{
    UsecodeWorld* world = usecodeWorld();
    // Without a world no time passes. With steps of 16 ms, step 187 reaches 2992 and may still
    // burst, while step 188 reaches 3008 and asks the owner to end.
    elapsedMs += world ? world->frameStep() : 0;
    const NPCRecord* record = MagicManager::manaRecord(caster.get());
    // A missing mana record does not count as empty mana; a caster that is gone ends the flame in
    // any case.
    if (!Item::isLive(caster.get()) || (record && record->mana < 1) || elapsedMs >= flameDurationMs) {
        spellflamethrower::failProcess(ownerPid);
        return;
    }
    // Until a marker has been picked there is no target and no burst starts, though the time above
    // is already used up.
    if (Item* aimed = target.get(); Item::isLive(aimed)) {
        const int words[4] = {PoofSpellSounds::bone(PoofSpellSounds::RightHand), -1,
                              magicManager ? magicManager->rollDamage(effectNumber, caster.get()) : 0, -1};
        SpellEffectStarter::itemToItem(effectNumber, BurstVariant, caster.get(), aimed, words);
    }
}
