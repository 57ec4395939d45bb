#include "effects/WorldEffects.h"

#include <algorithm>

namespace {
int requests = 0;
WorldEffectRequest last;

PoofEmitter* record(int effect, int variant, const Item* from, const Item* to, const float parameters[12])
{
    ++requests;
    last = WorldEffectRequest{effect, variant, from, to, {}};
    if (parameters)
        std::copy(parameters, parameters + 12, last.parameters);
    return nullptr;
}
} // namespace

PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12])
{
    return record(effect, variant, item, item, parameters);
}

PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12])
{
    return record(effect, variant, from, to, parameters);
}

int worldEffectRequests()
{
    return requests;
}

const WorldEffectRequest& lastWorldEffectRequest()
{
    return last;
}
