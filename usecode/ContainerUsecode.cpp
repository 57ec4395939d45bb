/*
 * Handles using, showing and breaking containers. useContainer() runs the trigger, settles the
 * lock and leaves the movement to a UseContainerProcess; showOpenLid() poses the lid directly,
 * without a process. breakContainer() replaces the box with debris from a table and pushes away
 * what is near. Triggers and destruction can remove items midway, so what is needed later is read
 * beforehand or checked again.
 */
#include "usecode/ContainerUsecode.h"

#include "core/Quaternion.h"
#include "scene/ElementInstance.h"
#include "scene/ItemDisturbance.h"
#include "talk/LineTranslation.h"
#include "usecode/AreaDamage.h"
#include "usecode/ItemMessage.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UseContainerProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct DebrisRow {
    int type;
    int main;
    std::array<int, 7> pieces;   // 0: none
};

// Empty braces fill the pieces with zeros, so the first two types leave just their main debris.
constexpr std::array<DebrisRow, 5> debris{{
    {534, 5650, {}},
    {535, 5650, {}},
    {1882, 5632, {5635, 5636, 5637, 5638, 5639, 5640, 5641}},
    {1884, 3279, {3288, 3289, 3290, 3291, 3292, 3293, 3294}},
    {1886, 5634, {5642, 5643, 5644, 5645, 5646, 5647, 5648}},
}};

// The English text is both the lookup's fallback and what is shown if no line comes back.
void say(Item* box, int number, const char* english)
{
    const auto line = translateLineByNumber(number, english);
    showItemMessage(box, nullptr, line ? line->getText() : english, 2, true);
}

} // namespace

void useContainer(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* box = args->item.get();
    // A container that is still opening or closing ignores further use until that process is gone.
    if (!world || !Item::isLive(box) || findItemProcess(box, UseContainerProcess::type))
        return;
    const bool bag = box->type() == container::bagType;
    if (triggerSystem)
        triggerSystem->triggerItem(box, 0, 0);
    // The trigger may have destroyed the box, so the handle is asked again before the old pointer
    // is used.
    if (!Item::isLive(args->item.get()))
        return;
    // An open container skips the lock test, so it can be closed without a key.
    if (!(box->flags() & container::flagOpen) && (box->flags() & container::flagLocked)) {
        Item* user = args->other.get();
        Item* key = Item::isLive(user) ? world->findContentDeep(user, container::keyBaseType, box->tag()) : nullptr;
        if (!key) {
            say(box, 14, "It is locked.");
            return;
        }
        say(box, 12, "Unlocked.");
        box->setFlags(box->flags() & ~container::flagLocked);
        // Read before the key is destroyed, as its flags are not to be used afterwards. The
        // container windows need a refresh just when the key lay inside something.
        const bool contained = (key->flags() & Item::flagContained) != 0;
        world->destroyItem(key);
        if (contained)
            world->refreshContainerGumps();
    }
    new UseContainerProcess(*args, bag, !bag);
}

void showOpenLid(UsecodeArgs* args)
{
    Item* box = args->item.get();
    if (args->arg != 1 || !Item::isLive(box) || !(box->flags() & container::flagOpen))
        return;
    if (ElementInstance* lid = UseContainerProcess::lidNode(box))
        lid->setOrientation(
            Quaternion::fromAxisAngle(Vector3(-1.0f, 0.0f, 0.0f), UseContainerProcess::quarterTurn));
}

void breakContainer(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* box = args->item.get();
    if (!world || !Item::isLive(box) || !(static_cast<std::uint32_t>(args->value) & container::breakingDamage))
        return;
    // Type, place and scale are copied now because the debris and the impulse need them after the
    // box is destroyed.
    const int type = box->type();
    const Quaternion orientation = world->orientation(box);
    const WorldPoint at = world->position(box);
    const Vector3 position = Vector3::fromPosition(at);
    const Vector3 scale = world->scale(box);
    if (box->isCompact())
        return;
    ItemDisturbance::record(position);
    world->destroyItem(box);

    const auto row = std::find_if(debris.begin(), debris.end(), [&](const DebrisRow& r) { return r.type == type; });
    // A type without a row still breaks and pushes its surroundings; it just leaves no debris.
    if (row != debris.end()) {
        if (Item* main = world->createItem(row->main, at, orientation, 0)) {
            main->setFlags(main->flags() | Item::flagSolid);
            world->setScale(main, scale, true);
            main->playSound("Destroy", nullptr, 0);
        }
        for (int piece : row->pieces) {
            if (piece == 0)
                continue;
            if (Item* made = world->createItem(piece, at, orientation, 0)) {
                // Small pieces are marked transient, which the main debris is not.
                made->setFlags(made->flags() | Item::flagSolid | Item::flagTransient);
                world->setScale(made, scale, true);
            }
        }
    }
    // The size is the length of the scale vector, so a scale of 1 on each axis gives 1.73: a first
    // argument of 166 and a strength capped at 100. At 0.5 each it is 0.87, giving 83 and about
    // 87.
    const float length = scale.length();
    applyAreaImpulse(static_cast<int>(length * 96.0f), true, position, std::min(length, 1.0f) * 100.0f);
}
