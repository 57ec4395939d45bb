// GameViewGump: choosing a spell or camera target under the pointer, by the camera controller's
// target flags: 0x10 NPCs, 0x8 items, 0x4 a marker at the point, bit 31 a search along the view
// ray when the pointer is over no model.
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemSearch.h"
#include "world/Type.h"

namespace gameviewgumptarget {

constexpr std::uint32_t TakeNpcs = 0x10;
constexpr std::uint32_t TakeItems = 0x8;
constexpr std::uint32_t TakeMarker = 0x4;
constexpr std::uint32_t SearchAlongRay = 0x80000000u;
constexpr std::uint32_t ScriptedPickFlag = 0x40000000u;
constexpr int MarkerType = 1782;
constexpr std::uint32_t MarkerFlags = 0x400;
constexpr float RayLength = 3200.0f;
constexpr std::int32_t SearchRadius = 96;

// An NPC is told by its type number, which lies below npcTypeCount. TakeItems does not look at the
// type, so with flags 0x8 a live NPC passes as well, while with flags 0x10 a live item of type
// npcTypeCount or above is refused.
bool takes(const Item* item, std::uint32_t flags)
{
    return Item::isLive(item) && (((flags & TakeNpcs) && item->type() < Type::npcTypeCount) || (flags & TakeItems));
}

Item* marker(const Vector3& at)
{
    ItemHandle made = createItemOfType(MarkerType, WorldPoint(at), MarkerFlags);
    return made.get();
}

} // namespace gameviewgumptarget

// Runs in three stages, each tried when the one before chose nothing: the search beyond the picked
// point, the element under the pointer, and a marker at the picked point.
void GameViewGump::pickTarget(GumpEvent* /*event*/)
{
    const std::uint32_t flags = world_.cameraTargetFlags();
    Item* element = world_.elementItemUnderPointer();
    Item* followed = nullptr;
    if (!Item::isLive(element) && (flags & gameviewgumptarget::SearchAlongRay)) {
        const Vector3 point = world_.viewState().getPickedPoint();
        Vector3 direction = point - world_.eyePosition();
        const float length = direction.length();
        if (length > 0.0f) {
            // The trace starts at the picked point and goes on away from the eye for 3200 units.
            // With the point 800 units from the eye the factor is 4. The length test above keeps
            // the division from a zero length.
            direction = direction * (gameviewgumptarget::RayLength / length);
            Vector3 hit;
            if (world_.traceRay(point, point + direction, hit)) {
                ItemSearch search;
                for (Item* item = search.startInRect(WorldPoint(hit), gameviewgumptarget::SearchRadius, 0);
                     item && !followed; item = search.next())
                    if (gameviewgumptarget::takes(item, flags))
                        followed = item;
                if (!followed && (flags & gameviewgumptarget::TakeMarker))
                    followed = gameviewgumptarget::marker(hit);
            }
        }
    }
    // A live element skips the ray search and is judged here. The compact flag bars an element
    // taken as an item, not one taken as an NPC.
    if (!followed && Item::isLive(element)) {
        if ((flags & gameviewgumptarget::TakeNpcs) && element->type() < Type::npcTypeCount)
            followed = element;
        else if ((flags & gameviewgumptarget::TakeItems) && !(element->flags() & Item::flagCompact))
            followed = element;
    }
    if (!followed && (flags & gameviewgumptarget::TakeMarker))
        followed = gameviewgumptarget::marker(world_.viewState().getPickedPoint());
    if (Item::isLive(followed))
        world_.followItem(followed);
    if (world_.hasScriptedController() && Item::isLive(followed))
        world_.targetChosen(followed);
    // Control ends even when nothing was chosen, unless bit 30 is set. It comes last because
    // targetChosen above still needs the scripted controller.
    if (!(flags & gameviewgumptarget::ScriptedPickFlag))
        world_.endScriptedControl();
}
