/*
 * Drives a falling rock whose flight belongs to an effect item, not to this process. run() plays
 * the cast effect, launch() picks a clear line and starts the rock, and stage 5 then copies the
 * rock's position on each run until its item is gone. The burst and the damage follow one run
 * later, at the last position worked out. meteorPosition carries the place from launch() to the
 * impact, and is the part of the flight that is saved.
 */
#include "magic/spells/SpellMeteorite.h"

#include "core/RandomDirection.h"
#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellMaker.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr std::uint32_t SweepFlags = 2;
constexpr int FallTries = 8;
constexpr float MostSlant = 0.39269909f;
constexpr std::uint32_t NpcsAndItems = 3;

Vector3 positionOf(UsecodeWorld& world, Item* item)
{
    return Vector3::fromPosition(world.position(item));
}

} // namespace

SpellMeteorite::SpellMeteorite(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellMeteorite");
}

SpellMeteorite::SpellMeteorite()
{
    procType = ProcType;
    setName("SpellMeteorite");
}

bool SpellMeteorite::canCastOn(Item*, Item* target)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(target))
        return false;
    const Vector3 p = positionOf(*world, target);
    const Vector3 q = p + Vector3(0, 0, SkyHeight);
    // The sweep counts as clear only when it comes back with exactly the end point asked for.
    return world->sweep(p, q, 1.0f, SweepFlags) == q;
}

void SpellMeteorite::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellMeteorite>, nullptr, canCastOn);
}

void SpellMeteorite::run()
{
    UsecodeWorld* world = usecodeWorld();
    // The impact takes a run of its own, after stage 5 has fixed the final position, and ends the
    // spell.
    if (result == 1) {
        SpellEffectStarter::itemToPoint(SpellNumber, 5, caster.get(), meteorPosition, noWords);
        applyAreaDamage(DamageRadius, rollDamage(), meteorPosition, DamageBits, caster, NpcsAndItems);
        fail();
        return;
    }
    if (result != 0)
        return;
    if (stage == 2) {
        playCastAnimation();
        createdItem = SpellEffectStarter::atItem(SpellNumber, 2, caster.get(), noWords);
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        stage = 3;
    } else if (stage == 3) {
        if (!Item::isLive(createdItem.get()))
            launch();
    } else if (stage == 5) {
        if (Item* rock = createdItem.get(); Item::isLive(rock)) {
            if (world)
                meteorPosition = positionOf(*world, rock);
        } else {
            // The position was last copied while the rock still lived, so one step of its velocity
            // is added to bring the burst closer to where it ended.
            meteorPosition += meteorVelocity;
            result = 1;
        }
    }
}

// Ends the spell if the target went away during the casting, or if the rock can't be started.
void SpellMeteorite::launch()
{
    UsecodeWorld* world = usecodeWorld();
    Item* t = target.get();
    if (!world || !Item::isLive(t)) {
        fail();
        return;
    }
    const Vector3 at = positionOf(*world, t);
    Vector3 direction;
    // Draws up to eight directions and stops at the first with a clear sweep. MostSlant is 22.5
    // degrees; a direction tilted that far puts the start about 574 units to the side and 1386 up.
    // When none is clear, the last one drawn is used.
    for (int i = 0; i < FallTries; ++i) {
        direction = randomDirectionInCone(Vector3(0, 0, 1), MostSlant, 0.0f);
        const Vector3 sky = at + direction * SkyHeight;
        if (world->sweep(at + direction * 48.0f, sky, 48.0f, SweepFlags) == sky)
            break;
    }
    // A zero direction would start the meteor on the target itself, so straight up replaces it.
    if (direction == Vector3())
        direction = Vector3(0, 0, 1);
    meteorPosition = at + direction * SkyHeight;
    createdItem = SpellEffectStarter::itemToItemAt(SpellNumber, 3, caster.get(), t, meteorPosition, noWords);
    if (!Item::isLive(createdItem.get())) {
        fail();
        return;
    }
    meteorVelocity = SpellEffectStarter::velocityOf(createdItem.get());
    // Fired once the rock is on its way, not at the impact.
    fireEndCallback();
    stage = 5;
}

int SpellMeteorite::save(std::FILE* file)
{
    const bool written = Spell::save(file) == 1 && writeWord(file, recordVersion) && writeVector(file, meteorPosition) &&
                         writeZeros(file, 4);
    return written ? 1 : 0;
}

int SpellMeteorite::load(std::FILE* file)
{
    // The && chain stops at the first failed read, so a record with another version is refused
    // before the position is touched.
    std::uint32_t version = 0;
    return Spell::load(file) == 1 && readWord(file, version) && version == recordVersion &&
                   readVector(file, meteorPosition) && skipWords(file, 4)
               ? 1
               : 0;
}
