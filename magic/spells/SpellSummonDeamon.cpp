/*
 * Creates the daemon in the casting constructor, then lets run() play three effects around it
 * before giving it to the world. The summonedDaemon handle ties the parts together: while it is
 * set the spell owns the daemon, and terminate() destroys it; once run() has released it, ending
 * the spell leaves the daemon alone. freeze() works through the same handle, so it has to be
 * called before the release. The effect id outlives the stages and is stopped by the destructor.
 */
#include "magic/spells/SpellSummonDeamon.h"

#include "core/SaveFields.h"
#include "effects/Poof.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellMaker.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spellsummondeamon {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t CreateFlags = 0x8400;
constexpr int TransparencyProperty = 32;
constexpr int CharmSpell = 17;
constexpr std::uint32_t recordVersion = 1;

} // namespace spellsummondeamon

SpellSummonDeamon::SpellSummonDeamon(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                     int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellSummonDeamon");
    // A constructor can't report failure, so a summon that makes nothing leaves the handle empty
    // and the first run() ends the spell.
    summon();
}

SpellSummonDeamon::SpellSummonDeamon()
{
    procType = ProcType;
    setName("SpellSummonDeamon");
}

SpellSummonDeamon::~SpellSummonDeamon()
{
    // The id is -1 until stage 3 draws one, so a spell that ended earlier has nothing to stop.
    if (daemonEffectId > 0 && Poof::exists())
        Poof::stopEffect(daemonEffectId, false);
}

void SpellSummonDeamon::registerClass()
{
    SpellClasses::set(
        SpellNumber, makeSpell<SpellSummonDeamon>, []() -> Spell* { return new SpellSummonDeamon; },
        [](Item*, Item*) { return true; });
}

void SpellSummonDeamon::summon()
{
    UsecodeWorld* world = usecodeWorld();
    Item* at = target.get();
    Item* casterItem = caster.get();
    if (!world || !Item::isLive(at) || !Item::isLive(casterItem))
        return;
    // The daemon takes the target's position but the caster's orientation.
    const Vector3 place = Vector3::fromPosition(world->position(at));
    Item* daemon = world->createItem(DaemonType, WorldPoint(place), world->orientation(casterItem), spellsummondeamon::CreateFlags);
    if (!Item::isLive(daemon))
        return;
    summonedDaemon = daemon;
    daemon->setFlagWord(daemon->flags() | DaemonFlags);
    world->setProperty(daemon, spellsummondeamon::TransparencyProperty, 255);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(summonedDaemon))
        controller->cacheIn(place, controller->getYaw(), false);
    freeze(true);
}

void SpellSummonDeamon::freeze(bool on)
{
    Item* daemon = summonedDaemon.get();
    // The combatant is looked up by item type, and only types below 512 are tried; the daemon's
    // 184 passes.
    if (combatSystem && Item::isLive(daemon) && daemon->type() < 512)
        if (Combatant* combatant = combatSystem->getCombatant(daemon->type()))
            freezeCombatant(combatant, on, true);
}

// On failure the spell has already been ended, so callers must not advance the stage.
bool SpellSummonDeamon::startEffect(Item* effect, bool waitsForIt)
{
    if (!Item::isLive(effect)) {
        fail();
        return false;
    }
    if (waitsForIt)
        createdItem = effect;
    return true;
}

void SpellSummonDeamon::run()
{
    // This has to come before the daemon check: after the release the handle is empty, and result
    // 1 is what stops a later run from failing the spell again.
    if (result != 0)
        return;
    if (!Item::isLive(summonedDaemon.get())) {
        fail();
        return;
    }
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    switch (stage) {
    case 2:
        playCastAnimation();
        if (startEffect(SpellEffectStarter::atItem(SpellNumber, 2, casterItem, spellsummondeamon::noWords)))
            stage = 3;
        break;
    case 3:
        if (Item::isLive(createdItem.get()))
            return;
        // Drawn here but first used in stage 5, where it travels as the first of the arrival
        // effect's four words. Without Poof it stays -1.
        daemonEffectId = Poof::exists() ? Poof::newEffectId() : -1;
        if (startEffect(SpellEffectStarter::itemToItem(SpellNumber, 3, casterItem, target.get(), spellsummondeamon::noWords)))
            stage = 5;
        break;
    case 5: {
        if (Item::isLive(createdItem.get()))
            return;
        const int words[4] = {daemonEffectId, -1, -1, -1};
        // The arrival's particle drives the daemon itself: it is not the spell's to destroy.
        if (!startEffect(SpellEffectStarter::itemToItem(SpellNumber, 5, casterItem, summonedDaemon.get(), words), false))
            return;
        result = 1;
        // The order matters: freeze() needs the handle, so it comes before the release, and the
        // plain pointer is taken first because the charm still needs the daemon. The handle must
        // be empty before fail(), since terminate() destroys whatever it still names.
        freeze(false);
        fireEndCallback();
        Item* daemon = summonedDaemon.get();
        // Released: the daemon is the world's from now on.
        summonedDaemon.release();
        if (magicManager)
            magicManager->castSpell(casterItem, spellsummondeamon::CharmSpell, daemon, 0, -1, 0);
        fail();
        break;
    }
    default: break;
    }
}

void SpellSummonDeamon::terminate()
{
    // The cleanup is skipped once the process is marked ended or terminated. A daemon still held
    // is unfrozen while it can be looked up, then destroyed.
    if (!ended && !hasFlag(FlagTerminated))
        if (Item* daemon = summonedDaemon.get(); Item::isLive(daemon)) {
            freeze(false);
            destroyItem(daemon);
        }
    Spell::terminate();
}

int SpellSummonDeamon::save(std::FILE* file)
{
    using namespace savefields;
    return Spell::save(file) == 1 && writeWord(file, spellsummondeamon::recordVersion) && writeWord(file, summonedDaemon.save())
                   && writeWord(file, static_cast<std::uint32_t>(daemonEffectId)) && writeZeros(file, 4)
               ? 1
               : 0;
}

int SpellSummonDeamon::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0, row = 0, id = 0;
    // The daemon's handle and the effect id are assigned only after every read has succeeded, so a
    // failed load leaves both as they were.
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spellsummondeamon::recordVersion || !readWord(file, row)
        || !readWord(file, id) || !skipWords(file, 4))
        return 0;
    summonedDaemon.load(row);
    daemonEffectId = static_cast<std::int32_t>(id);
    return 1;
}
