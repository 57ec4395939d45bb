/*
 * Entry points that start world and spell effects at items, at points or between them. Each one
 * first records the request in a shared count and a "last request" record, then refuses it with a
 * null result if an item it depends on is no longer live. Otherwise it reads the item positions,
 * packs handles, points and parameter words into a block and passes that to the world or spell
 * factory. Carried particles skip the block and go straight to their own creator. Refused or not,
 * a request ends in finish, which stores the active particle count in the record.
 */
#include "effects/WorldEffects.h"

#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/spell/SpellEffectFactory.h"
#include "effects/world/WorldEffectFactory.h"
#include "effects/world/detail/WorldEffectCases.h"

#include "core/CrashBox.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <algorithm>

namespace {
int requests = 0;
WorldEffectRequest last;

// Runs before the liveness test, so refused requests are counted too. The whole previous record is
// replaced, and the item pointers are stored as given: they may name items that are already gone,
// so a reader must test them before following them.
void record(int effect, int variant, const Item* from, const Item* to, const Vector3& fromPoint,
            const Vector3& toPoint, WorldEffectRequest::Kind kind)
{
    ++requests;
    last = WorldEffectRequest{effect, variant, from, to, {}, kind, fromPoint, toPoint, 0};
}

void recordWords(const float* words, int count)
{
    // Unset words read as -1 in the record, so a request made with null parameters differs from
    // one that passed zeros.
    std::fill(std::begin(last.parameters), std::end(last.parameters), -1.0f);
    if (words)
        std::copy(words, words + count, last.parameters);
}

// Spell requests carry four ints, kept as floats in the same array: 3, 0, 7, 1 become 3.0, 0.0,
// 7.0, 1.0 and the entries after them stay -1.
void recordWords(const int* words)
{
    std::fill(std::begin(last.parameters), std::end(last.parameters), -1.0f);
    if (words)
        for (int i = 0; i < 4; ++i)
            last.parameters[i] = static_cast<float>(words[i]);
}

// The creating call is written as the argument, so it has already run when the particles are
// counted here. A refused request passes null and still gets a current count.
PoofEmitter* finish(PoofEmitter* result)
{
    last.activeAfter = Poof::activeCount();
    return result;
}

bool gone(Item* item)
{
    return !Item::isLive(item);
}

// Call only after gone() has answered false for the item.
Vector3 positionOf(Item* item)
{
    return Vector3::fromPosition(PoofWorld::get().itemPosition(item));
}

PoofEmitter* world(int effect, int variant, Item* source, Item* target, const Vector3& from, const Vector3& to,
                   const float* words)
{
    WorldEffectParameters block;
    if (source)
        block.source = ItemHandle(source);
    // The source was tested by the caller, but an item-to-item request may arrive with a dead
    // target. The block then keeps its default target handle and the effect is still created.
    if (target && !gone(target))
        block.target = ItemHandle(target);
    block.sourcePoint = from;
    block.targetPoint = to;
    block.setWords(words);
    // Must be read before the factory runs: with 40 particles active before and 65 after, the log
    // line reports 25.
    const int before = Poof::activeCount();
    PoofEmitter* result = finish(createWorldEffect(effect, variant, block));
    logMessage("world effect %d variant %d: %d particles", effect, variant, last.activeAfter - before);
    return result;
}

PoofEmitter* spell(int effect, int variant, Item* source, Item* target, const Vector3& from, const Vector3& to,
                   const int* words)
{
    SpellEffectParameters block;
    if (source)
        block.source = ItemHandle(source);
    // No liveness test here, unlike world(): the spell entry points refuse a dead target before
    // they get this far.
    if (target)
        block.target = ItemHandle(target);
    block.sourcePoint = from;
    block.targetPoint = to;
    // Null words leave the block's own default parameters in place; otherwise exactly four ints
    // are read.
    if (words)
        std::copy(words, words + 4, block.p.begin());
    const int before = Poof::activeCount();
    PoofEmitter* result = finish(createSpellEffect(effect, variant, block));
    logMessage("spell effect %d variant %d: %d particles", effect, variant, last.activeAfter - before);
    return result;
}
} // namespace

PoofEmitter* createWorldEffectAtItem(int effect, int variant, Item* item, const float parameters[12])
{
    // The record names the item as both ends, while the block built below gets it only as the
    // source, with no target.
    record(effect, variant, item, item, {}, {}, WorldEffectRequest::AtItem);
    recordWords(parameters, 12);
    if (gone(item))
        return finish(nullptr);
    return world(effect, variant, item, nullptr, positionOf(item), {}, parameters);
}

// The record holds the type as its effect number, variant 0 and all words at -1. Since world() is
// bypassed, no particle count is logged.
PoofEmitter* startCarriedParticle(int type, Item* item)
{
    record(type, 0, item, item, {}, {}, WorldEffectRequest::CarriedParticle);
    recordWords(static_cast<const float*>(nullptr), 0);
    if (gone(item))
        return finish(nullptr);
    return finish(worldeffects::carriedParticle(type, ItemHandle(item), positionOf(item)));
}

PoofEmitter* createWorldEffectItemToItem(int effect, int variant, Item* from, Item* to, const float parameters[12])
{
    record(effect, variant, from, to, {}, {}, WorldEffectRequest::ItemToItem);
    recordWords(parameters, 12);
    if (gone(from))
        return finish(nullptr);
    // Only the source has to be live. For a dead target the position is not read and a default
    // point is passed instead, so an effect that uses the target point must allow for that.
    return world(effect, variant, from, to, positionOf(from), gone(to) ? Vector3() : positionOf(to), parameters);
}

PoofEmitter* createWorldEffectAtPoint(int effect, int variant, const Vector3& at, const float parameters[12])
{
    // The record shows the point at both ends, but the factory receives it only as the source
    // point.
    record(effect, variant, nullptr, nullptr, at, at, WorldEffectRequest::AtPoint);
    recordWords(parameters, 12);
    return world(effect, variant, nullptr, nullptr, at, {}, parameters);
}

PoofEmitter* createWorldEffectBetweenPoints(int effect, int variant, const Vector3& from, const Vector3& to,
                                            const float parameters[12])
{
    record(effect, variant, nullptr, nullptr, from, to, WorldEffectRequest::BetweenPoints);
    recordWords(parameters, 12);
    return world(effect, variant, nullptr, nullptr, from, to, parameters);
}

PoofEmitter* createWorldEffectItemToPoint(int effect, int variant, Item* from, const Vector3& to,
                                          const float parameters[12])
{
    record(effect, variant, from, nullptr, {}, to, WorldEffectRequest::ItemToPoint);
    recordWords(parameters, 12);
    // The record's from point stays at its default for item sources, because the position is read
    // only once the item is known to be live.
    if (gone(from))
        return finish(nullptr);
    return world(effect, variant, from, nullptr, positionOf(from), to, parameters);
}

PoofEmitter* createWorldEffectPointToItem(int effect, int variant, const Vector3& from, Item* to,
                                          const float parameters[12])
{
    record(effect, variant, nullptr, to, from, {}, WorldEffectRequest::PointToItem);
    recordWords(parameters, 12);
    // Here the target is the only item, so a dead one refuses the request instead of being dropped
    // as in the item-to-item case.
    if (gone(to))
        return finish(nullptr);
    return world(effect, variant, nullptr, to, from, positionOf(to), parameters);
}

PoofEmitter* createSpellEffectAtItem(int effect, int variant, Item* item, const int parameters[4])
{
    record(effect, variant, item, item, {}, {}, WorldEffectRequest::SpellAtItem);
    recordWords(parameters);
    if (gone(item))
        return finish(nullptr);
    return spell(effect, variant, item, nullptr, positionOf(item), {}, parameters);
}

PoofEmitter* createSpellEffectAtPoint(int effect, int variant, const Vector3& at, const int parameters[4])
{
    record(effect, variant, nullptr, nullptr, at, at, WorldEffectRequest::SpellAtPoint);
    recordWords(parameters);
    return spell(effect, variant, nullptr, nullptr, at, {}, parameters);
}

PoofEmitter* createSpellEffectItemToPoint(int effect, int variant, Item* item, const Vector3& to,
                                          const int parameters[4])
{
    record(effect, variant, item, nullptr, {}, to, WorldEffectRequest::SpellItemToPoint);
    recordWords(parameters);
    if (gone(item))
        return finish(nullptr);
    return spell(effect, variant, item, nullptr, positionOf(item), to, parameters);
}

PoofEmitter* createSpellEffectPointToItem(int effect, int variant, const Vector3& from, Item* item,
                                          const int parameters[4])
{
    record(effect, variant, nullptr, item, from, {}, WorldEffectRequest::SpellPointToItem);
    recordWords(parameters);
    if (gone(item))
        return finish(nullptr);
    return spell(effect, variant, nullptr, item, from, positionOf(item), parameters);
}

PoofEmitter* createSpellEffectItemToItem(int effect, int variant, Item* item, Item* item2, const int parameters[4])
{
    record(effect, variant, item, item2, {}, {}, WorldEffectRequest::SpellItemToItem);
    recordWords(parameters);
    // Stricter than the world effect between two items: either item being gone refuses the spell.
    if (gone(item) || gone(item2))
        return finish(nullptr);
    return spell(effect, variant, item, item2, positionOf(item), positionOf(item2), parameters);
}

PoofEmitter* createSpellEffectBetweenPoints(int effect, int variant, const Vector3& a, const Vector3& b,
                                            const int parameters[4])
{
    record(effect, variant, nullptr, nullptr, a, b, WorldEffectRequest::SpellBetweenPoints);
    recordWords(parameters);
    return spell(effect, variant, nullptr, nullptr, a, b, parameters);
}

int worldEffectRequests()
{
    return requests;
}

// The reference is to the one shared record, which the next request overwrites; copy it to compare
// two requests.
const WorldEffectRequest& lastWorldEffectRequest()
{
    return last;
}
