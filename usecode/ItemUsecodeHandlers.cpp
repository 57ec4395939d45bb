/*
 * Handlers that share one signature and take their input from the argument block, returning
 * quietly when the item or world they need is absent. The damage handler splits on the type number
 * between NPC records and plain items. The query handlers wrap plain functions and write the
 * answer back into the block.
 */
#include "usecode/ItemUsecodeHandlers.h"

#include "creatures/humanoid/SkeletonReform.h"
#include "effects/WorldEffects.h"
#include "npc/NPCRecord.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

namespace {
constexpr int hitPointsProperty = 16;
}

void usecodeNoop(UsecodeArgs*) {}

void defaultUseHandler(UsecodeArgs* args)
{
    if (triggerSystem && args->item.get())
        triggerSystem->triggerItem(args->item.get(), 0, 0);
}

void defaultDamageHandler(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    const int typeNumber = item->type();
    // Type numbers below the NPC count double as record numbers.
    if (typeNumber < Type::npcTypeCount) {
        NPCRecord* npc = getNpcRecord(typeNumber);
        if (!npc)
            return;
        const Item* other = args->other.get();
        // Without another item the source is the zero vector and the code passed is 5 instead of
        // 4.
        const Vector3 source = other ? Vector3::fromPosition(world->position(other)) : Vector3::zero;
        npc->receiveDamage(args->arg, source, other ? 4 : 5, static_cast<std::uint32_t>(args->value), -1);
        return;
    }
    const Type* type = Type::get(typeNumber);
    if (!type || type->hitPoints == 0)
        return;
    std::int32_t hitPoints = world->getProperty(item, hitPointsProperty);
    // A stored 0 means no damage yet, so counting starts from the type's hit points. A type value
    // of 255 exempts the item from damage.
    if (hitPoints == 0) {
        hitPoints = type->hitPoints;
        if (hitPoints == 255)
            return;
    }
    // From 20 points, damage 5 stores 15; a further 15 changes nothing, as 15 is not above 15.
    // Storing 0 would read as undamaged.
    if (hitPoints > args->arg)
        world->setProperty(item, hitPointsProperty, hitPoints - args->arg);
}

void skeletonWaistFastArea(UsecodeArgs* args)
{
    if (args->arg == 1)
        SkeletonReform::startFor(args->item.get());
}

void glowMarkerFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (args->arg != 1 || !item || !world || !world->isShown(item))
        return;
    float parameters[12] = {4.0f, 15.0f, 10.0f};
    // The initialiser leaves the last nine entries at 0, so they are set to -1 explicitly.
    for (int n = 3; n < 12; ++n)
        parameters[n] = -1.0f;
    createWorldEffectAtItem(43, 0, item, parameters);
}

bool answerQuery752(int query, int* answer)
{
    const bool yes = query == 1;
    // The answer pointer may be null; the return value carries the same result.
    if (answer)
        *answer = yes ? 1 : 0;
    return yes;
}

bool answerQuery1408(int query, int* answer)
{
    const bool yes = query == 0;
    if (answer)
        *answer = yes ? 1 : 0;
    return yes;
}

void queryHandler752(UsecodeArgs* args)
{
    answerQuery752(args->arg, &args->value);
}

void queryHandler1408(UsecodeArgs* args)
{
    answerQuery1408(args->arg, &args->value);
}
