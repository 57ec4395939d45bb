/*
 * Routes each effect start through a replaceable function pointer, whose default calls the
 * spell-effect factory and reduces the emitter it gets back to that emitter's item. The pointers
 * are process-wide, so a replacement stays in force for every caller until its setter is called
 * again. The setters turn null into the default, which is why the public calls use the pointers
 * without a check.
 */
#include "magic/SpellEffectStarter.h"

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "effects/spell/SpellEffectFactory.h"
#include "world/Item.h"

namespace {

Item* itemOf(PoofEmitter* emitter)
{
    return emitter ? emitter->item.get() : nullptr;
}

Item* factoryItemToItem(int effect, int variant, Item* from, Item* to, const int parameters[4])
{
    return itemOf(createSpellEffectItemToItem(effect, variant, from, to, parameters));
}

Item* factoryAtItem(int effect, int variant, Item* at, const int parameters[4])
{
    return itemOf(createSpellEffectAtItem(effect, variant, at, parameters));
}

Item* factoryItemToPoint(int effect, int variant, Item* from, const Vector3& to, const int parameters[4])
{
    return itemOf(createSpellEffectItemToPoint(effect, variant, from, to, parameters));
}

Vector3 particleVelocity(Item* particleItem)
{
    const PoofEmitter* emitter = Poof::findEmitterOfItem(ItemHandle(particleItem));
    // A zero vector stands for both no emitter and a particle at rest; the caller cannot tell the
    // two apart.
    return emitter ? emitter->velocity : Vector3();
}

Item* factoryItemToItemAt(int effect, int variant, Item* from, Item* to, const Vector3& toPoint,
                          const int parameters[4])
{
    // The factory's own call reads both items: neither may be gone.
    if (!Item::isLive(from) || !Item::isLive(to))
        return nullptr;
    // The block carries the target's handle and the aimed point side by side, so the point may
    // differ from where the target stands.
    SpellEffectParameters block;
    block.source = ItemHandle(from);
    block.target = ItemHandle(to);
    block.targetPoint = toPoint;
    // Reads four words whatever the caller passed: a [4] parameter is only a pointer, so its size
    // is not enforced.
    for (int i = 0; i < 4; ++i)
        block.p[static_cast<std::size_t>(i)] = parameters[i];
    return itemOf(createSpellEffect(effect, variant, block));
}

// Function addresses are constants, so these are set before any run-time initialisation begins.
SpellEffectStarter::ItemToItem itemToItemStarter = factoryItemToItem;
SpellEffectStarter::AtItem atItemStarter = factoryAtItem;
SpellEffectStarter::ItemToPoint itemToPointStarter = factoryItemToPoint;
SpellEffectStarter::VelocityOf velocitySource = particleVelocity;
SpellEffectStarter::ItemToItemAt itemToItemAtStarter = factoryItemToItemAt;

} // namespace

Item* SpellEffectStarter::itemToItem(int effect, int variant, Item* from, Item* to, const int parameters[4])
{
    return itemToItemStarter(effect, variant, from, to, parameters);
}

Item* SpellEffectStarter::atItem(int effect, int variant, Item* at, const int parameters[4])
{
    return atItemStarter(effect, variant, at, parameters);
}

void SpellEffectStarter::set(ItemToItem itemToItem, AtItem atItem)
{
    // Both pointers are written on each call: set(f, nullptr) installs f and also puts atItem back
    // on the factory, even if a replacement was there.
    itemToItemStarter = itemToItem ? itemToItem : factoryItemToItem;
    atItemStarter = atItem ? atItem : factoryAtItem;
}

Item* SpellEffectStarter::itemToPoint(int effect, int variant, Item* from, const Vector3& to, const int parameters[4])
{
    return itemToPointStarter(effect, variant, from, to, parameters);
}

Vector3 SpellEffectStarter::velocityOf(Item* particleItem)
{
    return velocitySource(particleItem);
}

void SpellEffectStarter::setPointAndVelocity(ItemToPoint itemToPoint, VelocityOf velocityOf)
{
    itemToPointStarter = itemToPoint ? itemToPoint : factoryItemToPoint;
    velocitySource = velocityOf ? velocityOf : particleVelocity;
}

Item* SpellEffectStarter::itemToItemAt(int effect, int variant, Item* from, Item* to, const Vector3& toPoint,
                                       const int parameters[4])
{
    return itemToItemAtStarter(effect, variant, from, to, toPoint, parameters);
}

void SpellEffectStarter::setItemToItemAt(ItemToItemAt starter)
{
    itemToItemAtStarter = starter ? starter : factoryItemToItemAt;
}
