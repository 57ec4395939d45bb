/*
 * Keeps a light going through repeated casts, saves and map changes. A fresh cast walks the stages
 * in run(): an effect at the caster, a wait for release(), then launch(), which makes the lasting
 * light from the last position and velocity. In phase 1 each run charges upkeep and ends the spell
 * when the light or the payment is gone. Spells of one kind share their state through twin():
 * init() copies it in at creation, load and restore, and terminate() copies it out together with
 * the light's handle.
 */
#include "magic/spells/SpellLight.h"

#include "core/Quaternion.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/SpellSnapshot.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spelllight {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int CastVariant = 2;
constexpr int ReleaseVariant = 3;
constexpr int LastingVariant = 4;

// Travels in the snapshot node from saveState() to restoreState(), which recognises it by
// dynamic_cast; a node with another record type, or none, relaunches nothing.
struct LightCarry : SpellCarryRecord {
    Vector3 offset;
    Vector3 velocity;
};

WorldPoint positionOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    // Without a world the item itself is asked, so it must not be null; the callers here check
    // Item::isLive() first.
    return world ? world->position(item) : item->getWorldPosition();
}

Quaternion orientationOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return world && Item::isLive(item) ? world->orientation(item) : Quaternion();
}

// The lasting light's words: the velocity in thousandths of a unit a tick, truncated.
void velocityWords(const Vector3& velocity, int (&words)[4])
{
    // A component of 0.25 becomes 250 and -0.0015 becomes -1, while anything smaller than a
    // thousandth becomes 0 and that part of the drift is lost.
    words[0] = static_cast<int>(velocity.x * 1000.0f);
    words[1] = static_cast<int>(velocity.y * 1000.0f);
    words[2] = static_cast<int>(velocity.z * 1000.0f);
    words[3] = -1;
}

} // namespace spelllight

SpellLight::SpellLight(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    init();
}

SpellLight::SpellLight()
{
    procType = ProcType;
}

bool SpellLight::canCastOn(Item* casterItem, Item*)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(casterItem))
        return false;
    const Vector3 p = Vector3::fromPosition(world->position(casterItem));
    // The comparison is strict: a caster exactly level with the surface is refused, as is one
    // without a world.
    return p.z > world->waterSurface(p.x, p.y);
}

void SpellLight::registerClass()
{
    SpellClasses::set(
        SpellNumber, makeSpell<SpellLight>, []() -> Spell* { return new SpellLight; }, canCastOn);
}

SpellLight* SpellLight::twin() const
{
    // Null without a manager, without a next spell of the kind, or when that spell is not a
    // SpellLight, so callers must test it.
    return magicManager ? dynamic_cast<SpellLight*>(magicManager->getNextOfKind(this)) : nullptr;
}

Vector3 SpellLight::velocityOfLight() const
{
    return SpellEffectStarter::velocityOf(createdItem.get());
}

void SpellLight::init()
{
    setName("SpellLight");
    SpellLight* other = twin();
    if (!other)
        return;
    // The twin's state replaces whatever the constructor, the record or the snapshot had set
    // before.
    result = other->result;
    stage = other->stage;
    lightVelocity = other->lightVelocity;
    lightPosition = other->lightPosition;
    if (result == 1) {
        if (Item::isLive(other->createdItem.get())) {
            createdItem = other->createdItem;
        } else {
            // The twin claims a lasting light that is gone: phase 0 with stage 5 makes the next
            // run() launch a new one from the position and velocity just copied.
            result = 0;
            stage = 5;
        }
    }
    // Fired here because a spell that joins a lasting light skips the cast stages that would fire
    // it.
    fireEndCallback();
}

void SpellLight::run()
{
    if (result == 1) {
        UsecodeWorld* world = usecodeWorld();
        upkeepMs += world ? world->frameStep() : 0;
        if (!Item::isLive(createdItem.get()))
            fail();
        else if (castFlags & InstantCast ? upkeepMs >= ItemCastDurationMs : !payUpkeep())
            fail();
        return;
    }
    if (result != 0)
        return;
    switch (stage) {
    case 2:
        // release() accepts stage 3 alone, so the stage is set before the clip that will call it
        // is started.
        stage = 3;
        createdItem = SpellEffectStarter::atItem(SpellNumber, spelllight::CastVariant, caster.get(), spelllight::noWords);
        upkeepMs = 0;
        if (!playCastAnimation()) {
            stage = 4;
            fireEndCallback();
        }
        break;
    case 4:
        // The cast effect's place and motion are read while it still exists. If it is already
        // gone, launch() works from the values last stored.
        if (Item* light = createdItem.get(); Item::isLive(light)) {
            lightPosition = Vector3::fromPosition(spelllight::positionOf(light));
            lightVelocity = velocityOfLight();
        } else {
            stage = 5;
        }
        launch();
        break;
    case 5:
        launch();
        break;
    default:
        break;
    }
}

void SpellLight::launch()
{
    int words[4];
    spelllight::velocityWords(lightVelocity, words);
    // The aim point lies one velocity step ahead: position (100, 200, 300) with velocity (0, 0, 2)
    // gives (100, 200, 302).
    createdItem = SpellEffectStarter::itemToPoint(SpellNumber, spelllight::LastingVariant, caster.get(),
                                                  lightPosition + lightVelocity, words);
    if (Item* light = createdItem.get(); Item::isLive(light)) {
        lightPosition = Vector3::fromPosition(spelllight::positionOf(light));
        lightVelocity = velocityOfLight();
    }
    // Set even if no light was created; the next run() then finds createdItem not live and ends
    // the spell.
    stage = 2;
    result = 1;
}

void SpellLight::release()
{
    // Contact and clip end both come here. The first moves the stage to 4, so the second changes
    // nothing.
    if (result != 0 || stage != 3)
        return;
    createdItem = SpellEffectStarter::atItem(SpellNumber, spelllight::ReleaseVariant, caster.get(), spelllight::noWords);
    stage = 4;
    fireEndCallback();
}

void SpellLight::terminate()
{
    // The hand-over happens on the first termination only, and before the base class ends this
    // spell.
    if (!ended && !hasFlag(FlagTerminated))
        if (SpellLight* other = twin()) {
            other->setResult(result);
            other->setStage(stage);
            other->lightVelocity = lightVelocity;
            other->lightPosition = lightPosition;
            if (result == 1) {
                if (Item::isLive(createdItem.get())) {
                    other->createdItem = createdItem;
                    // Two spells must not both hold the running light: the handle is dropped here
                    // so that it belongs to the twin alone when Spell::terminate() runs.
                    createdItem.release();
                } else {
                    other->setResult(0);
                    other->setStage(5);
                }
            }
        }
    Spell::terminate();
}

void SpellLight::saveState(SpellSnapshotNode& node)
{
    Spell::saveState(node);
    auto carry = std::make_unique<spelllight::LightCarry>();
    Item* casterItem = caster.get();
    if (Item* light = createdItem.get(); Item::isLive(light) && Item::isLive(casterItem)) {
        const WorldPoint at = spelllight::positionOf(light);
        const WorldPoint from = spelllight::positionOf(casterItem);
        // The height difference is kept in signed 16 bits, so a difference of 65500 counts as -36;
        // restoreState() narrows the height it computes in the same way.
        carry->offset = Vector3(static_cast<float>(at.x - from.x), static_cast<float>(at.y - from.y),
                                static_cast<float>(static_cast<std::int16_t>(at.z - from.z)));
        carry->velocity = velocityOfLight();
    } else {
        carry->offset = Vector3(0, 0, CarryHeight);
    }
    carry->offset = carry->offset.rotated(spelllight::orientationOf(casterItem));
    node.record = std::move(carry);
}

void SpellLight::restoreState(SpellSnapshotNode& node)
{
    // Taken out of the node before the base class restores from it. carry points into this record,
    // so it has to stay alive to the end of the method.
    std::unique_ptr<SpellCarryRecord> record = std::move(node.record);
    Spell::restoreState(node);
    procType = ProcType;
    const auto* carry = dynamic_cast<const spelllight::LightCarry*>(record.get());
    Item* casterItem = caster.get();
    if (carry && Item::isLive(casterItem)) {
        const WorldPoint offset(carry->offset.rotated(spelllight::orientationOf(casterItem)));
        const WorldPoint from = spelllight::positionOf(casterItem);
        const WorldPoint at(from.x + offset.x, from.y + offset.y, static_cast<std::int16_t>(from.z + offset.z));
        int words[4];
        spelllight::velocityWords(carry->velocity, words);
        createdItem = SpellEffectStarter::itemToPoint(SpellNumber, spelllight::LastingVariant, casterItem,
                                                      Vector3::fromPosition(at), words);
    } else {
        createdItem.release();
    }
    init();
}

int SpellLight::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellLight::load(std::FILE* file)
{
    if (plainspellrecord::load(*this, file) != 1)
        return 0;
    init();
    return 1;
}
