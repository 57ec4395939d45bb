/*
 * Throws one bolt and applies its damage a run later. The first run() moves to stage 3 and starts
 * the clip; release(), called by an animation event or directly when no clip plays, starts the
 * bolt effect and sets result to 1. The next run() calls strike(), which damages the target and
 * ends the spell. An instant cast bypasses release() and starts its bolt from run() itself.
 */
#include "magic/spells/SpellLightningBolt.h"

#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "npc/NPCRecord.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spelllightningbolt {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t NpcsAndItems = 3;

Vector3 positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition());
}

} // namespace spelllightningbolt

SpellLightningBolt::SpellLightningBolt(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                       int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellLightningBolt");
}

SpellLightningBolt::SpellLightningBolt()
{
    procType = ProcType;
    setName("SpellLightningBolt");
}

void SpellLightningBolt::run()
{
    if (result == 0 && stage == 2) {
        stage = 3;
        // An instant cast waits one run: the next call takes the stage 3 branch below and launches
        // the bolt without a clip.
        if (castFlags & InstantCast)
            return;
        const bool started = playCastAnimation();
        SpellEffectStarter::itemToItem(SpellNumber, 2, caster.get(), target.get(), spelllightningbolt::noWords);
        // Only the clip's events release the bolt: without a clip it leaves at once.
        if (!started)
            release();
    } else if (result == 0 && stage == 3 && (castFlags & InstantCast)) {
        SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), spelllightningbolt::noWords);
        result = 1;
    } else if (result == 1) {
        strike();
    }
}

void SpellLightningBolt::strike()
{
    // A target that is gone by now takes no damage, but the spell still ends below.
    if (Item* t = target.get(); Item::isLive(t)) {
        if (t->type() < 512) {
            if (NPCRecord* record = getNpcRecord(t->type())) {
                Item* c = caster.get();
                // The caster may have vanished since the release; -1 then takes the place of its
                // type.
                record->receiveDamage(rollDamage(), spelllightningbolt::positionOf(t), 0, DamageBits, Item::isLive(c) ? c->type() : -1);
            }
        } else {
            applyAreaDamage(BlastRadius, rollDamage(), spelllightningbolt::positionOf(t), DamageBits, caster, spelllightningbolt::NpcsAndItems);
        }
    }
    // An instant cast played no clip, so it has no pose to hold, and it fires no end callback.
    if (!(castFlags & InstantCast)) {
        holdCastPose();
        fireEndCallback();
    }
    fail();
}

void SpellLightningBolt::release()
{
    // The upper 16 bits of castFlags carry a bone number: 0x00050000 gives 5, and zero there is
    // passed on as -1.
    const int bone = static_cast<int>(castFlags >> 16);
    const int words[4] = {bone > 0 ? bone : -1, -1, -1, -1};
    SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), words);
    result = 1;
}

void SpellLightningBolt::onCastContact(int animationId, int)
{
    // Events of other clips are ignored, and once result is 1 a later contact or clip end cannot
    // release a second bolt.
    if (animationId == castAnimation && result != 1)
        release();
}

void SpellLightningBolt::onCastAnimationEnd(int animationId)
{
    if (animationId == castAnimation && result != 1)
        release();
}

int SpellLightningBolt::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellLightningBolt::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
