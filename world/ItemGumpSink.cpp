/*
 * Passes an item on to the installed hide or show hook, skipping null items, unbound items and
 * unset hooks.
 */
#include "world/ItemGumpSink.h"

#include "world/Item.h"

ItemGumpSink::Hooks ItemGumpSink::hooks_;

void ItemGumpSink::hide(Item* item)
{
    if (hooks_.hide && item && (item->flags() & Item::flagGumpsBound))
        hooks_.hide(item);
}

void ItemGumpSink::show(Item* item)
{
    if (hooks_.show && item && (item->flags() & Item::flagGumpsBound))
        hooks_.show(item);
}
