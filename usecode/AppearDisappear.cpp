/*
 * Brings hidden items into the world, or takes items out of it, with optional fades, scaling and
 * sounds. A packed style number selects the effects: bits 0-1 fade, bits 2-3 size, bits 4-7 sound
 * and, for appearing, bits 14-15 what to do when the place is blocked. Appearing acts at once and
 * lets the effects run on afterwards, while disappearing hands its action to a transition or delay
 * process when there is something to wait for. The two disappeared flags on the item link both
 * directions.
 */
#include "usecode/AppearDisappear.h"

#include "core/CrashBox.h"
#include "usecode/DelayConcealDestroy.h"
#include "usecode/FadeItem.h"
#include "usecode/ItemTranslucency.h"
#include "usecode/ScaleItem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "usecode/WaitToCreate.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/UsecodeArgs.h"

#include <algorithm>

namespace appeardisappear {

constexpr std::uint32_t disappearedFlags = 0x40100;
// Contains neither bit of disappearedFlags, so a spawned copy starts out visible while its egg
// stays hidden and can spawn again.
constexpr std::uint32_t copiedFlags = 0x3D44B;
constexpr int translucencyProperty = 32;
constexpr const char* soundTemplate = "Appear Disappear";

constexpr const char* appearSounds[8] = {"Transition", "Use",        "Shoot",      "Reserved 0",
                                         "Reserved 1", "Reserved 2", "Reserved 3", "Notice"};
constexpr const char* disappearSounds[8] = {"Targeted", "Victory", "Attack 2", "Attack 3",
                                            "Attack 4", "Attack 5", "Threaten", "Movement"};
constexpr std::uint32_t disappearSoundMs[8] = {2000, 2000, 3000, 3000, 3000, 3000, 5000, 5000};

// Properties a spawned copy takes over from its egg, in this order.
constexpr int copiedFirst[] = {17, 16, 19, 60, 20, 32, 21, 66, 67, 68, 69, 73, 74, 75, 76,
                               77, 78, 79, 34, 82, 83, 84, 86, 87, 88, 117, 90, 118, 119};
constexpr int copiedSecond[] = {6,  16, 17, 19, 61, 62, 63, 64, 60,  59,  7,   20,  80,  81,  32,  33,  34, 35,
                                65, 21, 66, 67, 68, 69, 112, 72, 73, 74, 75, 76,  78,  97,  98,  79,  10, 82,
                                83, 84, 85, 112, 113, 114, 115, 86, 87, 88, 116, 89, 117, 90, 118, 119, 160};

bool disappeared(const Item* item)
{
    return (item->flags() & disappearedFlags) == disappearedFlags;
}

// A style's sound, 1 to 8; 0 for none and for the numbers past the tables.
int soundOf(int style)
{
    const int sound = (style >> 4) & 0xF;
    return sound <= 8 ? sound : 0;
}

std::uint32_t transitionMs(int field)
{
    // 1 is the slow transition and 2 the fast one; 0 and 3 mean none.
    return field == 1 ? 4000 : field == 2 ? 2000 : 0;
}

Vector3 storedScale(const UsecodeWorld& world, const Item* item)
{
    float parts[3];
    for (int i = 0; i < 3; ++i) {
        const std::int32_t hundredths = world.getProperty(item, 73 + i);
        // Properties 73 to 75 hold one axis each in hundredths, so 150 gives 1.5. Zero or less
        // counts as unset and gives full size.
        parts[i] = hundredths > 0 ? static_cast<float>(hundredths) * 0.01f : 1.0f;
    }
    return Vector3(parts[0], parts[1], parts[2]);
}

Item* spawnCopy(UsecodeWorld& world, Item* egg, bool fadesIn)
{
    const WorldPoint at = world.position(egg);
    const Quaternion orientation = world.orientation(egg);
    Item* copy = world.createItem(egg->type(), at, orientation, egg->flags() & copiedFlags);
    if (!copy)
        return nullptr;
    copy->setAppearance(egg->appearance());
    copy->setTag(egg->tag());
    for (int id : copiedFirst) {
        if (id != translucencyProperty || !fadesIn)
            world.setProperty(copy, id, world.getProperty(egg, id));
    }
    for (int id : copiedSecond)
        world.setProperty(copy, id, world.getProperty(egg, id));
    world.place(copy, at, orientation, false);
    return copy;
}

} // namespace appeardisappear

bool hasRoomToAppear(Item* item, const WorldPoint& at, const Quaternion& orientation)
{
    UsecodeWorld* world = usecodeWorld();
    // Solid items alone are tested against the world; for others, or with no world, there is room.
    return !(item->flags() & Item::flagSolid) || !world || world->canPlace(world->appearance(item), at, orientation);
}

void appearStep(int action, int style, Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    // Both flags must be set, so an item already in view is neither shown again nor used as a
    // source for copies.
    if (!world || !item || !appeardisappear::disappeared(item))
        return;
    const WorldPoint at = world->position(item);
    const Quaternion orientation = world->orientation(item);
    const int placement = (style >> 14) & 3;
    // Placement 1 skips the room test. When the test fails, placement 2 leaves a WaitToCreate
    // holding the same action and style, and 0 or 3 drops the request.
    if (placement != 1 && !hasRoomToAppear(item, at, orientation)) {
        if (placement == 2)
            new WaitToCreate(item, action, at, static_cast<std::uint32_t>(style));
        return;
    }
    const int fade = style & 3;
    const int grow = (style >> 2) & 3;
    Item* shown = item;
    // Action 10 reveals the item itself; other actions leave it hidden and put a copy in its
    // place. The effects below work on whichever of the two is shown.
    if (action == 10) {
        item->setFlags(item->flags() & ~appeardisappear::disappearedFlags);
        world->place(item, at, orientation, false);
        sendUsecodeEvent(item, usecodeEvent::Appeared, nullptr, style, 0);
        logMessage("trigger: %d appeared", item->type());
    } else {
        shown = appeardisappear::spawnCopy(*world, item, appeardisappear::transitionMs(fade) != 0);
        if (!shown)
            return;
        logMessage("trigger: %d spawned", shown->type());
    }
    if (const std::uint32_t ms = appeardisappear::transitionMs(fade)) {
        // A fade still running on the item would work on the same translucency as the new one, so
        // it is ended first. The new fade starts from 255, the value disappearStep fades toward.
        killItemProcesses(shown, FadeItem::type);
        new FadeItem(shown, ms, 255, getItemTranslucency(*world, shown), 0, 0);
    }
    if (const std::uint32_t ms = appeardisappear::transitionMs(grow)) {
        killItemProcesses(shown, ScaleItem::type);
        new ScaleItem(shown, ms, Vector3(0.01f, 0.01f, 0.01f), appeardisappear::storedScale(*world, shown), 0, 0);
    }
    if (const int sound = appeardisappear::soundOf(style))
        world->playNamedSound(shown, appeardisappear::appearSounds[sound - 1], appeardisappear::soundTemplate);
}

void disappearStep(int action, int style, Item* item, int argument)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !item)
        return;
    const int sound = appeardisappear::soundOf(style);
    if (sound)
        world->playNamedSound(item, appeardisappear::disappearSounds[sound - 1], appeardisappear::soundTemplate);

    if (style & 0xF) {
        // Comes before the new transitions are created, so it cannot end them.
        killItemProcesses(item, -1);
        const std::uint32_t fadeMs = appeardisappear::transitionMs(style & 3);
        const std::uint32_t shrinkMs = appeardisappear::transitionMs((style >> 2) & 3);
        if (fadeMs)
            new FadeItem(item, fadeMs, getItemTranslucency(*world, item), 255, action, static_cast<std::uint32_t>(style));
        // With both effects the fade carries the action and the shrink gets 0, so the action is
        // handed over once and not twice.
        if (shrinkMs)
            new ScaleItem(item, shrinkMs, world->scale(item), Vector3(0.01f, 0.01f, 0.01f), fadeMs ? 0 : action,
                          static_cast<std::uint32_t>(style));
        return;
    }

    // argument uses the same bit layout as style. It supplies the sound when style names none, and
    // its transitions count as time already spent on that sound.
    const int waitSound = sound ? sound : appeardisappear::soundOf(argument);
    const std::uint32_t wait = waitSound ? appeardisappear::disappearSoundMs[waitSound - 1] : 0;
    const std::uint32_t spent = std::max(appeardisappear::transitionMs(argument & 3), appeardisappear::transitionMs((argument >> 2) & 3));
    // With argument 0x32 the sound lasts 3000 ms and the fade took 2000, so the removal is put off
    // by another 1000. With 0x11 the 4000 ms fade outlasts the 2000 ms sound and there is no wait.
    if (wait > spent) {
        new DelayConcealDestroy(item, action, wait - spent);
        return;
    }

    // An item that is already hidden gets no second event, though it can still be destroyed below.
    if (!appeardisappear::disappeared(item))
        sendUsecodeEvent(item, usecodeEvent::Disappearing, nullptr, style, 0);
    if (action == 11) {
        // Logged first, because the item must not be read after it is destroyed.
        logMessage("trigger: %d destroyed", item->type());
        world->destroyItem(item);
        return;
    }
    if (world->isShown(item))
        world->removeFromFastArea(item);
    // The item keeps its position and gains both flags, which is the state appearStep requires to
    // bring it back with action 10.
    item->setFlags(item->flags() | appeardisappear::disappearedFlags);
    world->place(item, world->position(item), world->orientation(item), false);
    logMessage("trigger: %d concealed", item->type());
}
