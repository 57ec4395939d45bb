#include "magic/SpellEffectStarter.h"

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"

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
    return emitter ? emitter->velocity : Vector3();
}

SpellEffectStarter::ItemToItem itemToItemStarter = factoryItemToItem;
SpellEffectStarter::AtItem atItemStarter = factoryAtItem;
SpellEffectStarter::ItemToPoint itemToPointStarter = factoryItemToPoint;
SpellEffectStarter::VelocityOf velocitySource = particleVelocity;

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
