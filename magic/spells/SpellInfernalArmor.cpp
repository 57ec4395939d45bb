/*
 * Puts a burning armour on the caster, keeps it there while upkeep or time lasts, and takes it off
 * at the end. run() goes from the cast through wear() to a steady state in which it checks the
 * duration and calls singe(). armourInstance names the worn model and is what the fade processes,
 * terminate() and a second spell of the same caster work with. The model is not saved, so
 * reattach() and restoreState() put it on again.
 */
#include "magic/spells/SpellInfernalArmor.h"

#include "core/ProcessTable.h"
#include "core/SaveFields.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/SpellMaker.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace spellinfernalarmor {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr int NpcRadius = 128;
constexpr int ItemRadius = 32;
constexpr std::uint32_t NpcsOnly = 2;
constexpr std::uint32_t ItemsOnly = 1;
constexpr int HighestPid = 4999;

} // namespace spellinfernalarmor

SpellInfernalArmor::SpellInfernalArmor(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                       int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    init();
}

SpellInfernalArmor::SpellInfernalArmor()
{
    init();
}

void SpellInfernalArmor::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellInfernalArmor>, []() -> Spell* { return new SpellInfernalArmor; });
}

void SpellInfernalArmor::init()
{
    // The name depends on castFlags, so these must be set before init() runs; load() sets the name
    // again because a blank spell gets its flags from the record.
    setName(castFlags & InstantCast ? "ItemInfernalArmor" : "SpellInfernalArmor");
    procType = ProcType;
    fadeOnEnd = true;
    upkeepMs = 0;
    damageMs = 0.0f;
    // A twin of the same caster already wears the armour: this one starts worn.
    if (magicManager && !magicManager->isAloneOfKind(this)) {
        // Starting at stage 3 skips wear(), so armourInstance stays 0 and no second model is
        // attached. terminate() of the other spell looks for that 0.
        result = 1;
        stage = 3;
    }
}

void SpellInfernalArmor::wear(bool visible)
{
    ArmourWearer& wearer = ArmourWearer::get();
    Item* c = caster.get();
    armourInstance = wearer.attach(c, visible);
    wearer.addLight(c, visible);
    wearer.setFireWalking(c, true);
}

void SpellInfernalArmor::run()
{
    Item* c = caster.get();
    if (!Item::isLive(c)) {
        fadeOnEnd = false;
        fail();
        return;
    }
    if (result == 0) {
        if (stage == 2) {
            if (!(castFlags & InstantCast)) {
                playCastAnimation();
                startSpellCameraOnTarget(c);
                SpellEffectStarter::atItem(SpellNumber, 2, c, spellinfernalarmor::noWords);
            }
            stage = 3;
        } else if (stage == 3) {
            createdItem = SpellEffectStarter::atItem(SpellNumber, 3, c, spellinfernalarmor::noWords);
            if (!Item::isLive(createdItem.get())) {
                fail();
                return;
            }
            result = 1;
            stage = 2;
        }
        return;
    }
    if (result != 1)
        return;
    UsecodeWorld* world = usecodeWorld();
    const std::uint32_t step = world ? world->frameStep() : 0;
    upkeepMs += step;
    damageMs += static_cast<float>(step);
    if (stage == 2) {
        // Attached hidden, as the fade-in brings it into view. wear() must come first because the
        // process needs the armourInstance it sets.
        wear(false);
        if (fadeProcessPid == -1)
            fadeProcessPid = (new FadeArmorProcess(c, FadeArmorProcess::FadeIn, getPid(), armourInstance))->getPid();
        fireEndCallback();
        stage = 3;
    } else if (stage == 3) {
        // An instant cast ends when upkeepMs passes 45000, counted from the first worn step; other
        // casts end when payUpkeep() returns false.
        if (castFlags & InstantCast ? upkeepMs > ItemCastDurationMs : !payUpkeep()) {
            fail();
            return;
        }
        singe();
    }
}

void SpellInfernalArmor::singe()
{
    // Waits until more than one whole point has built up: at 0.2 points a second, 5010 ms gives
    // 1.002 and so a hit of 1. The fraction is dropped when damageMs returns to 0, and a long step
    // of 12000 ms gives 2.4, so 2.
    if (damageMs * 0.001f * DamageRate <= 1.0f)
        return;
    const int amount = static_cast<int>(DamageRate * damageMs * 0.001f);
    UsecodeWorld* world = usecodeWorld();
    Item* c = caster.get();
    const Vector3 centre = Vector3::fromPosition(world ? world->position(c) : c->getWorldPosition());
    applyAreaDamage(spellinfernalarmor::NpcRadius, amount, centre, DamageBits, caster, spellinfernalarmor::NpcsOnly);
    applyAreaDamage(spellinfernalarmor::ItemRadius, amount, centre, DamageBits, caster, spellinfernalarmor::ItemsOnly);
    damageMs = 0.0f;
}

void SpellInfernalArmor::terminate()
{
    Item* c = caster.get();
    // Taking the armour off comes before the base class ends the spell, and is skipped for one
    // already ended or terminated.
    if (!ended && !hasFlag(FlagTerminated) && Item::isLive(c) && magicManager) {
        // While another spell of this kind goes on, the model, light and fire walking stay on the
        // caster; the last one removes them.
        if (magicManager->isAloneOfKind(this)) {
            ArmourWearer& wearer = ArmourWearer::get();
            if (fadeOnEnd) {
                new FadeArmorProcess(c, FadeArmorProcess::FadeOut, getPid(), armourInstance);
            } else if (armourInstance != 0) {
                wearer.detach(c, armourInstance);
                wearer.removeLight(c);
            }
            wearer.setFireWalking(c, false);
        } else if (auto* twin = dynamic_cast<SpellInfernalArmor*>(magicManager->getNextOfKind(this));
                   twin && twin->armourInstance == 0) {
            // The twin that goes on wearing it takes the armour over, so that its end removes it.
            twin->armourInstance = armourInstance;
        }
    }
    Spell::terminate();
}

void SpellInfernalArmor::reattach()
{
    if (fadeProcessPid != -1) {
        auto* fade = dynamic_cast<FadeArmorProcess*>(getProcess(fadeProcessPid));
        // The stored pid may now belong to some other process, so both its class and its wearer
        // are checked. If the fade is still running for this caster, the armour is left to it.
        if (fade && fade->getWearer().get() == caster.get())
            return;
        fadeProcessPid = -1;
    }
    // With no fade to bring it into view, the armour is attached visible at once.
    wear(true);
}

void SpellInfernalArmor::saveState(SpellSnapshotNode& node)
{
    Spell::saveState(node);
    // Makes a later terminate() detach the model directly instead of starting a fade-out process.
    fadeOnEnd = false;
}

void SpellInfernalArmor::restoreState(SpellSnapshotNode& node)
{
    Spell::restoreState(node);
    // Sets fadeOnEnd back to true after saveState() cleared it, and zeroes upkeepMs, so an instant
    // cast counts its 45000 ms anew. The result and stage it may choose are overwritten below.
    init();
    wear(true);
    result = 1;
    stage = 3;
}

int SpellInfernalArmor::save(std::FILE* file)
{
    const bool written = Spell::save(file) == 1 && writeWord(file, spellinfernalarmor::recordVersion) && writeFloat(file, damageMs) &&
                         writeInt(file, fadeProcessPid) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int SpellInfernalArmor::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::int32_t pid = -1;
    float damage = 0.0f;
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spellinfernalarmor::recordVersion || !readFloat(file, damage) ||
        !readInt(file, pid) || !skipWords(file, 4))
        return 0;
    setName(castFlags & InstantCast ? "ItemInfernalArmor" : "SpellInfernalArmor");
    damageMs = damage;
    // A pid outside 0 to 4999 counts as no fade process: 4999 is kept, 5000 becomes -1.
    fadeProcessPid = pid >= 0 && pid <= spellinfernalarmor::HighestPid ? pid : -1;
    return 1;
}
