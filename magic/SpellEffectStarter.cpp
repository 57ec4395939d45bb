#include "magic/SpellEffectStarter.h"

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

SpellEffectStarter::ItemToItem itemToItemStarter = factoryItemToItem;
SpellEffectStarter::AtItem atItemStarter = factoryAtItem;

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
