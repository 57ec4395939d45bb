/*
 * Looks up the type record only once the item has passed the liveness test.
 */
#include "magic/spells/SpellTargets.h"

#include "world/Item.h"
#include "world/Type.h"

int spelltargets::baseTypeOf(const Item* item)
{
    if (!Item::isLive(item))
        return -1;
    const Type* type = Type::get(item->type());
    return type ? type->baseType : -1;
}
