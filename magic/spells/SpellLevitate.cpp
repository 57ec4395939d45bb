/*
 * Lifts the caster in two phases. run() starts the cast animation and waits for its events, or
 * calls onCastContact() itself when no clip plays; that method creates the platform, hands it to a
 * LevitationPlatform and starts the effect kept in createdItem. From then on run() watches that
 * effect item, and once it is gone it zeroes the caster's velocities and calls fail(), which is
 * also the ordinary end of a lift. The platform handle is stored along with the plain record.
 */
#include "magic/spells/SpellLevitate.h"

#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "motion/supports/LevitationPlatform.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr int CastVariant = 2;

} // namespace

SpellLevitate::SpellLevitate(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellLevitate");
}

SpellLevitate::SpellLevitate()
{
    procType = ProcType;
    setName("SpellLevitate");
}

bool SpellLevitate::canCastOn(Item* casterItem, Item*)
{
    if (Item::isLive(casterItem) && casterItem->type() == 0 && GlobalFlags::get(BlockedFlag)) {
        showMysteriousFailure(casterItem);
        return false;
    }
    return true;
}

void SpellLevitate::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellLevitate>, []() -> Spell* { return new SpellLevitate; }, canCastOn);
}

void SpellLevitate::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0 && stage == 2) {
        // Stage 3 matches no branch of run(), so the spell idles there until an animation event
        // calls back.
        if (playCastAnimation())
            stage = 3;
        else
            onCastContact(-1, -1);
    } else if (result == 1 && stage == 2 && !Item::isLive(createdItem.get())) {
        if (UsecodeWorld* world = usecodeWorld())
            world->setVelocity(casterItem, Vector3(), Vector3());
        fail();
    }
}

void SpellLevitate::onCastContact(int, int)
{
    // One lift: a second contact event of the clip makes no second platform.
    if (result != 0)
        return;
    UsecodeWorld* world = usecodeWorld();
    Item* casterItem = caster.get();
    if (world && Item::isLive(casterItem)) {
        // Read once and used for both the caster and the platform, so the two start at the same
        // point.
        const WorldPoint at(Vector3::fromPosition(world->position(casterItem)));
        world->place(casterItem, at, world->orientation(casterItem), true);
        const CreationBeside beside(casterItem);
        platform = world->createItem(PlatformType, at, Quaternion(), Item::flagSolid);
        if (Item* lift = platform.get(); Item::isLive(lift)) {
            new LevitationPlatform(lift, casterItem);
            const int words[4] = {LiftTicks, -1, -1, -1};
            createdItem = SpellEffectStarter::itemToItem(SpellNumber, CastVariant, casterItem, lift, words);
            if (!Item::isLive(createdItem.get())) {
                fail();
                return;
            }
        }
    }
    // Also reached when there is no world or no live platform: the phase still advances, and the
    // next run() ends the spell if createdItem holds no live effect.
    fireEndCallback();
    result = 1;
    stage = 2;
}

void SpellLevitate::onCastAnimationEnd(int)
{
    // The clip's end stands in for a missing contact; after a contact the result check in
    // onCastContact() turns it into a no-op.
    if (hasEndCallback())
        onCastContact(-1, -1);
}

int SpellLevitate::save(std::FILE* file)
{
    return plainspellrecord::saveWithItem(*this, platform, file);
}

int SpellLevitate::load(std::FILE* file)
{
    return plainspellrecord::loadWithItem(*this, platform, file);
}
