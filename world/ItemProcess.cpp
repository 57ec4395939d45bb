#include "world/ItemProcess.h"

ItemProcess::ItemProcess()
{
    setKind(1);
}

bool ItemProcess::hasItem(const Item*) const
{
    return false;
}
