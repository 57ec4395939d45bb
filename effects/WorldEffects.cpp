#include "effects/WorldEffects.h"

#include <algorithm>

namespace {
int requests = 0;
WorldEffectRequest last;

PoofEmitter* record(int effect, int variant, const Item* from, const Item* to, const float* parameters,
                    int count = 12, WorldEffectRequest::Kind kind = WorldEffectRequest::AtItem)
{
    ++requests;
    last = WorldEffectRequest{effect, variant, from, to, {}, kind, {}, {}};
    if (parameters)
        std::copy(parameters, parameters + count, last.parameters);
    return nullptr;
}
} // namespace

PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12])
{
    return record(effect, variant, item, item, parameters);
}

PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12])
{
    return record(effect, variant, from, to, parameters, 12, WorldEffectRequest::ItemToItem);
}

PoofEmitter* createWorldEffectAtPoint(int effect, int variant, const Vector3& at, const float parameters[12])
{
    record(effect, variant, nullptr, nullptr, parameters, 12, WorldEffectRequest::AtPoint);
    last.fromPoint = last.toPoint = at;
    return nullptr;
}

PoofEmitter* createWorldEffectBetweenPoints(int effect, int variant, const Vector3& from, const Vector3& to,
                                            const float parameters[12])
{
    record(effect, variant, nullptr, nullptr, parameters, 12, WorldEffectRequest::BetweenPoints);
    last.fromPoint = from;
    last.toPoint = to;
    return nullptr;
}

PoofEmitter* createSpellEffectAtItem(int effect, Item* item, const float parameters[4])
{
    return record(effect, 0, item, item, parameters, 4, WorldEffectRequest::SpellAtItem);
}

int worldEffectRequests()
{
    return requests;
}

const WorldEffectRequest& lastWorldEffectRequest()
{
    return last;
}
