/*
 * Moves through pairs of result and stage. run() starts the cast, and the contact or the end of
 * the animation calls release(), which throws the ball and sets result 1 with stage 2. The next
 * run holds the pose and fires the end callback, and the runs after that follow the ball until its
 * item is gone and explode() ends the spell. fireballPosition links flight and blast: by the time
 * of the explosion there is no ball left to ask for its place.
 */
#include "magic/spells/SpellFireball.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "magic/SpellEffectStarter.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <vector>

using namespace savefields;

namespace spellfireball {

constexpr std::uint32_t recordVersion = 1;
constexpr std::uint32_t BlastBits = 0x40;
constexpr std::uint32_t ShockBits = 2;
constexpr std::uint32_t NpcsAndItems = 3;
constexpr std::size_t MostFlung = 4096;

Vector3 positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition());
}

} // namespace spellfireball

SpellFireball::SpellFireball(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellFireball");
    // Serves as the blast point if the ball is gone before run() has followed it even once.
    if (Item::isLive(targetItem))
        fireballPosition = spellfireball::positionOf(targetItem);
    // The upper 16 bits hold the bone: 0x00120001 gives 18, while 0x0000FFFF has nothing there and
    // gives -1.
    spellParam = castFlags >= 0x10000 ? static_cast<int>(castFlags >> 16) : -1;
}

SpellFireball::SpellFireball()
{
    procType = ProcType;
    setName("SpellFireball");
    spellParam = -1;
}

bool SpellFireball::throwBall(int bone)
{
    const int words[4] = {bone, -1, -1, -1};
    createdItem = SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), words);
    if (!Item::isLive(createdItem.get())) {
        fail();
        return false;
    }
    result = 1;
    return true;
}

void SpellFireball::release()
{
    // Contact and animation end both arrive here. The first one throws and sets result to 1, which
    // makes the second do nothing.
    if (result != 0 || stage != 3)
        return;
    if (throwBall(spellParam))
        stage = 2;
}

void SpellFireball::run()
{
    if (result == 0 && stage == 2) {
        // Has to be set before the release() further down, which refuses to throw in any stage but
        // 3.
        stage = 3;
        if (castFlags & InstantCast)
            return;
        if (playCastAnimation()) {
            const int words[4] = {spellParam, -1, -1, -1};
            SpellEffectStarter::itemToItem(SpellNumber, 2, caster.get(), target.get(), words);
        } else {
            // With no animation there will be no contact to wait for, so the ball leaves at once.
            release();
        }
    } else if (result == 0 && stage == 3) {
        // throwBall() leaves stage at 3, so an instant cast skips the step with the pose and the
        // end callback and goes on to follow the ball.
        if (castFlags & InstantCast)
            throwBall(-1);
    } else if (result == 1 && stage == 2) {
        if (!(castFlags & InstantCast)) {
            holdCastPose();
            fireEndCallback();
        }
        stage = 3;
    } else if (result == 1 && stage == 3) {
        // Stored on every step while the ball lives, so the last value is where it was last seen.
        if (Item* ball = createdItem.get(); Item::isLive(ball))
            fireballPosition = spellfireball::positionOf(ball);
        else
            explode();
    }
}

void SpellFireball::explode()
{
    applyAreaDamage(BlastRadius, rollDamage(), fireballPosition, spellfireball::BlastBits, caster, spellfireball::NpcsAndItems);
    applyAreaDamage(ShockRadius, 0, fireballPosition, spellfireball::ShockBits, caster, spellfireball::NpcsAndItems);
    if (UsecodeWorld* world = usecodeWorld()) {
        std::vector<Item*> near;
        world->collectInSquare(fireballPosition, FlingHalfSide, near, spellfireball::MostFlung);
        for (Item* item : near) {
            if (!Item::isLive(item) || item->isCompact())
                continue;
            // Each sideways part runs from -200 (roll 0) to 199 (roll 399) and does not depend on
            // where the item stands; the upward part is fixed at 300.
            const float y = static_cast<float>(randomBelow(400) - 200);
            const float x = static_cast<float>(randomBelow(400) - 200);
            world->launch(item, Vector3(x, y, 300));
        }
    }
    fail();
}

int SpellFireball::save(std::FILE* file)
{
    const bool written = Spell::save(file) == 1 && writeWord(file, spellfireball::recordVersion) &&
                         writeVector(file, fireballPosition) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int SpellFireball::load(std::FILE* file)
{
    std::uint32_t version = 0;
    return Spell::load(file) == 1 && readWord(file, version) && version == spellfireball::recordVersion &&
                   readVector(file, fireballPosition) && skipWords(file, 4)
               ? 1
               : 0;
}
