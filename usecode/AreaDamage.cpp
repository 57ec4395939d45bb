/*
 * Finds the items around a point and hurts, pushes or launches them. Each of the three entry
 * points fetches the world, does nothing without one, and walks the result of a sphere or square
 * search as handles. A handle is resolved just before its item is used, and again after an event
 * when the item is still needed, because an event handler may have destroyed it. Damage reaches
 * non-NPC items as a usecode event, while applyAreaDamage writes an NPC's damage straight to its
 * record.
 */
#include "usecode/AreaDamage.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int skippedType = 8191;
constexpr int damageEvent = usecodeEvent::Damage;

// Handles, so that items moved or destroyed by a handler are seen as such.
std::vector<ItemHandle> handlesOf(const std::vector<Item*>& items)
{
    std::vector<ItemHandle> handles;
    handles.reserve(items.size());
    for (Item* item : items)
        handles.emplace_back(item);
    return handles;
}

std::vector<ItemHandle> inSphere(UsecodeWorld& world, const Vector3& centre, float radius)
{
    std::vector<Item*> items;
    world.collectInSphere(centre, radius, items, areaCandidateLimit);
    return handlesOf(items);
}

std::vector<ItemHandle> inSquare(UsecodeWorld& world, const Vector3& centre, float halfSize)
{
    std::vector<Item*> items;
    world.collectInSquare(centre, halfSize, items, areaCandidateLimit);
    return handlesOf(items);
}

// A shown item is measured where its model stands, any other at its stored position.
Vector3 placeOf(const UsecodeWorld& world, const Item* item)
{
    return world.isShown(item) ? world.modelPosition(item) : Vector3::fromPosition(world.position(item));
}

// The limit is applied while the amount is still a double, so a huge value becomes 255 before the
// cast to int.
int capped(double amount)
{
    return static_cast<int>(std::min(255.0, amount));
}

} // namespace

bool applyAreaDamage(int radius, int amount, const Vector3& centre, std::uint32_t damageBits, ItemHandle source,
                     std::uint32_t flags)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return false;
    const Item* sourceItem = source.get();
    // The type is copied out before the handle is released; -1 stands for no source and matches no
    // NPC type.
    const int sourceType = sourceItem ? sourceItem->type() : -1;
    const bool npcSource = sourceType >= 0 && sourceType < Type::npcTypeCount;
    source.release();

    bool hit = false;
    for (const ItemHandle& handle : inSphere(*world, centre, static_cast<float>(radius))) {
        Item* item = handle.get();
        if (!item || item->type() == skippedType)
            continue;
        const int type = item->type();
        if (type < Type::npcTypeCount) {
            // An NPC's type is also its record number. Without bit 1 the NPCs are passed over, and
            // an NPC source spares its own type, itself included.
            if (!(flags & 2) || (npcSource && type == sourceType))
                continue;
            if (NPCRecord* npc = getNpcRecord(type)) {
                npc->receiveDamage(amount, centre, 6, damageBits, npcSource ? sourceType : -1);
                hit = true;
            }
        } else if (flags & 1) {
            // The event carries at most 255, whereas an NPC record above receives the full amount.
            sendUsecodeEvent(item, damageEvent, nullptr, std::min(amount, 255), static_cast<std::int32_t>(damageBits));
            hit = true;
        }
    }
    return hit;
}

void applyAreaImpulse(int radius, bool sphere, const Vector3& centre, float strength)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    const float reach = static_cast<float>(radius);
    const std::vector<ItemHandle> candidates = sphere ? inSphere(*world, centre, reach) : inSquare(*world, centre, reach);
    for (const ItemHandle& handle : candidates) {
        Item* item = handle.get();
        if (!item || !(item->flags() & Item::flagSolid))
            continue;
        const Vector3 itemCentre = world->boundsCentre(item);
        Vector3 d = itemCentre - centre;
        // An item centred within one unit of the point has no useful direction to be thrown in, so
        // it is stopped instead.
        if (d.length() < 1.0f) {
            world->setVelocity(item, Vector3::zero, Vector3::zero);
            continue;
        }
        d.normalize();
        // The random share r goes into spin and the rest into speed: strength 10 with r 4 gives
        // speed 6 and a turn of 4 times the weight.
        const float r = randomFloat(0.0f, strength);
        Vector3 axis = d.cross(Vector3::unitZ);
        axis.normalize();
        const float turn = itemCentre.z > centre.z ? -r : r;
        world->setVelocity(item, d * (strength - r), axis * turn * world->totalWeight(item));
    }
}

void applyExplosion(std::uint32_t flags, const WorldPoint& centrePoint, float strength)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    const Vector3 centre = Vector3::fromPosition(centrePoint);
    // Strength 50 reaches 200 units; from 120 upwards the reach stays at 480.
    float reach = std::min(4.0f * strength, 480.0f);

    for (const ItemHandle& handle : inSquare(*world, centre, reach)) {
        Item* item = handle.get();
        if (!item)
            continue;
        Vector3 d = placeOf(*world, item) - centre;
        const float dist = d.length();
        if ((flags & 1) && dist < reach) {
            // Heat falls off linearly with distance: strength 100 has reach 400, so an item 100
            // away gets 0.75 * 100 + 1 = 76.
            const int heat = capped(std::trunc((1.0 - dist / reach) * strength + 1.0));
            sendUsecodeEvent(item, damageEvent, nullptr, heat, 1);
            item = handle.get();
            if (!item)
                continue;
        }
        if (dist <= 0.75f * reach) {
            d.normalize();
            const Vector3 direction = d + Vector3(0.0f, 0.0f, 2.0f);
            const float f = reach - dist;
            // Read before the event, while the item is known to exist.
            const float weight = world->totalWeight(item);
            // The second blow, within three quarters of the reach, soon hits the cap: strength 100
            // at distance 100 gives 100 * 300 * 3, sent as 255.
            sendUsecodeEvent(item, damageEvent, nullptr, capped(std::trunc(double(strength) * f * 3.0)), 2);
            item = handle.get();
            // An item without weight cannot be moved: it is not launched.
            if (item && dist != 0.0f && weight > 0.0f)
                world->launch(item, direction * (1000.0f * f / weight));
        }
    }
    reach *= 0.75f;

    if (!(flags & 0x40))
        return;
    // The ring runs to its end within this call. A frame step of 50 ms grows the square by 10
    // units a pass, and a step of zero skips the loop.
    const float step = static_cast<float>(world->frameStep()) * 0.2f;
    for (float s = step; s != 0.0f; s += step) {
        // Clamping makes the last pass land exactly on the reach, which the check at the end of
        // the loop then uses to stop.
        s = std::min(s, reach);
        for (const ItemHandle& handle : inSquare(*world, centre, s)) {
            Item* item = handle.get();
            if (item && (placeOf(*world, item) - centre).length() <= reach)
                sendUsecodeEvent(item, damageEvent, nullptr, 0, 0x40);
        }
        if (s >= reach)
            break;
    }
}
