/*
 * Casts in two parts: a hand effect while the animation plays, then the gust itself at the
 * animation's contact. run() starts the first part and later waits for the gust to end;
 * onCastContact() does the launch and moves result from 0 to 1. createdItem holds the hand effect
 * first and the gust afterwards, so its end means the end of the spell only once result is 1.
 */
#include "magic/spells/SpellGust.h"

#include "core/SaveFields.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "magic/spells/BlowItems.h"
#include "scene/WorldView.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace spellgust {

const int noWords[4] = {-1, -1, -1, -1};

WorldPoint positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->position(item) : item->getWorldPosition();
}

} // namespace spellgust

SpellGust::SpellGust(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex)
    : Spell(SpellNumber, caster, target, castFlags, castAnimation, endCallbackIndex)
{
    resetKind();
}

SpellGust::SpellGust()
{
    resetKind();
}

void SpellGust::resetKind()
{
    procType = ProcType;
    setName("SpellGust");
}

void SpellGust::run()
{
    if (result == 0 && stage == 2) {
        const bool started = playCastAnimation();
        PoofEmitter* hand = createSpellEffectItemToItem(SpellNumber, 2, caster.get(), target.get(), spellgust::noWords);
        if (!hand) {
            fail();
            return;
        }
        createdItem = hand->item;
        // Set before the direct contact call below, which moves to result 1 and stage 2; set
        // afterwards, it would overwrite that stage and the cast pose would not be held.
        stage = 3;
        if (!started)
            onCastContact(castAnimation, -1);
        return;
    }
    if (result == 1 && stage == 2) {
        holdCastPose();
        stage = 3;
        return;
    }
    if (result == 1 && stage == 3 && !Item::isLive(createdItem.get()))
        fail();
}

void SpellGust::onCastContact(int animationId, int)
{
    if (animationId != castAnimation)
        return;
    Item* casterItem = caster.get();
    Item* targetItem = target.get();
    if (!Item::isLive(casterItem) || !Item::isLive(targetItem)) {
        fail();
        return;
    }
    // Without a view the gust aims at the target.
    Vector3 aim = Vector3::fromPosition(spellgust::positionOf(targetItem));
    if (WorldView* view = spellView()) {
        Vector3 forward = view->forward();
        forward.normalize();
        aim = view->eye() + forward * AimDistance;
    }
    PoofEmitter* gust = createSpellEffectItemToPoint(SpellNumber, 3, casterItem, aim, spellgust::noWords);
    if (!gust) {
        fail();
        return;
    }
    createdItem = gust->item;
    const WorldPoint from = spellgust::positionOf(casterItem);
    const WorldPoint to = spellgust::positionOf(targetItem);
    // The push runs from caster to target, whatever the camera aim was. The height difference is
    // cut to a signed 16-bit value, so 65520 becomes -16.
    const Vector3 direction(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y),
                            static_cast<float>(static_cast<std::int16_t>(to.z - from.z)));
    blowerPid = (new BlowItems(createdItem.get(), direction))->getPid();
    result = 1;
    stage = 2;
    fireEndCallback();
}

void SpellGust::onCastAnimationEnd(int animationId)
{
    // Stands in for a contact event that did not come. After a contact result is 1, so the end of
    // the same animation launches no second gust.
    if (result == 0 && stage == 3 && animationId == castAnimation)
        onCastContact(animationId, -1);
}

int SpellGust::save(std::FILE* file)
{
    return Spell::save(file) == 1 && writeWord(file, recordVersion) && writeZeros(file, 4) ? 1 : 0;
}

int SpellGust::load(std::FILE* file)
{
    std::uint32_t version = 0;
    // The reads stop at the first failure, and a version other than 1 rejects the record.
    // blowerPid is not stored, so it stays 0 in a freshly loaded spell.
    return Spell::load(file) == 1 && readWord(file, version) && version == recordVersion && skipWords(file, 4) ? 1 : 0;
}
