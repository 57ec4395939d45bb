// The activity manager's contact with the avatar: the approach talk events and the glances.

#include "npc/NPCActivityManager.h"

#include "core/Random.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <array>

namespace {

constexpr int avatarLeft = 3;
constexpr int avatarApproached = 2;

Vector3 positionOf(const NPCRecord& r)
{
    return Vector3(static_cast<float>(r.positionX), static_cast<float>(r.positionY), static_cast<float>(r.positionZ));
}

Item* shownBody(int npc)
{
    Item* body = getNpcItem(npc);
    return Item::isLive(body) && (body->flags() & Item::flagShown) ? body : nullptr;
}

} // namespace

// Sends an event only when the avatar crosses from one zone to the other. With distances 200 and
// 400, coming from 500 sets AvatarFar, 300 changes nothing, and 150 sends the approach; going
// back, 300 is silent and 450 sends the leaving. An NPC first seen with the avatar already near
// has no AvatarFar flag and sends nothing.
void NPCActivityManager::checkAvatarApproach(int npc)
{
    NPCRecord* found = getNpcRecord(npc);
    if (!found)
        return;
    NPCRecord& r = *found;
    const ActivityWorld& world = ActivityWorld::get();
    if (world.cinematic && world.cinematic())
        return;
    if (r.nearTriggerDistance == 0 || r.farTriggerDistance == 0)
        return;
    const NPCRecord& avatar = npcTable[0];
    if (r.mapNumber != avatar.mapNumber || r.mapNumber == 0 || !world.isMapLoaded || !world.isMapLoaded(r.mapNumber))
        return;
    const int d = static_cast<int>(world.delta(positionOf(r), positionOf(avatar)).length());
    int event = 0;
    if (d > r.farTriggerDistance) {
        r.flags |= NPCFlag::AvatarFar;
        if (r.flags & NPCFlag::AvatarNear) {
            r.flags &= ~NPCFlag::AvatarNear;
            event = avatarLeft;
        }
    }
    if (d < r.nearTriggerDistance) {
        r.flags |= NPCFlag::AvatarNear;
        if (r.flags & NPCFlag::AvatarFar) {
            r.flags &= ~NPCFlag::AvatarFar;
            event = avatarApproached;
        }
    }
    if (event == 0)
        return;
    // The flags have changed by now, so an event without a shown body on the current map is lost,
    // not sent later.
    Item* body = shownBody(npc);
    if (body && r.mapNumber == world.map() && world.talkEvent)
        world.talkEvent(body, event);
}

void NPCActivityManager::chooseGlance()
{
    const ActivityWorld& world = ActivityWorld::get();
    const int map = world.map();
    // Sized for the whole table, so the counts cannot run past the end. The avatar, record 0, is
    // not collected.
    std::array<int, NPCRecord::tableSize> people{};
    std::array<int, NPCRecord::tableSize> glancers{};
    int peopleCount = 0;
    int glancerCount = 0;
    for (int n = 1; n < NPCRecord::tableSize; ++n) {
        const NPCRecord& r = npcTable[n];
        if (r.mapNumber != map || !r.isAvailable())
            continue;
        Item* body = shownBody(n);
        if (!body)
            continue;
        people[static_cast<std::size_t>(peopleCount++)] = n;
        if ((r.stateFlags & NPCStateFlag::LoiterSounds) && body->isShown())
            glancers[static_cast<std::size_t>(glancerCount++)] = n;
    }
    // More glancers make a glance likelier: one passes for draws 0 and 1 of eight, seven or more
    // pass for each draw.
    if (glancerCount == 0 || randomBelow(8) > glancerCount)
        return;
    const int g = glancers[static_cast<std::size_t>(randomBelow(glancerCount))];
    Item* looker = shownBody(g);
    Item* avatar = shownBody(0);
    const std::uint16_t type = npcTable[g].activityType;
    if (!world.lookAtItem)
        return;
    if (type == combatHold) {
        if (avatar)
            world.lookAtItem(looker, avatar, 1000 + randomBelow(2000));
        return;
    }
    // Half of the glances go to the avatar. If its body is not shown, the glance is dropped and no
    // other target is sought.
    if (randomBelow(100) < 50) {
        if (avatar)
            world.lookAtItem(looker, avatar, 2000 + randomBelow(10000));
        return;
    }
    // The looker is among the people too, so it can draw itself, and then nobody glances.
    const int p = people[static_cast<std::size_t>(randomBelow(peopleCount))];
    if (p == g)
        return;
    Item* other = shownBody(p);
    // Both bodies are excused, or they would block the line between their own centres. other is
    // not null, since people holds only NPCs with a shown body.
    const Item* const excused[] = {looker, other, nullptr};
    if (!isLineClear(looker->getBoundsCentre(), other->getBoundsCentre(), excused, nullptr))
        return;
    world.lookAtItem(looker, other,
                     type == conversationHold ? 1000 + randomBelow(2000) : 2000 + randomBelow(10000));
}
