// The combatant's reach into the world around it: whether it acts at its distance from the avatar,
// whether the view sees it, folded offsets and the key of the treasure its body leaves.

#include "npc/Combatant.h"

#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/Type.h"

namespace combatantrange {

constexpr float DefaultMiddleClip = 3500.0f;

WorldView* currentView()
{
    return currentItemStore ? currentItemStore->getView() : nullptr;
}

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// The avatar's body in the world, or null.
const Item* avatarBody()
{
    return npcData ? npcData->liveItem(0) : nullptr;
}

} // namespace combatantrange

bool Combatant::canAct()
{
    // Without an avatar in the world there is no distance to keep.
    const Item* avatar = combatantrange::avatarBody();
    if (!avatar || (CombatSystem::cameraOverride && CombatSystem::cameraOverride())) {
        inActiveRange = 1;
        return true;
    }
    const WorldView* view = combatantrange::currentView();
    const float range = view ? view->middleClip() : combatantrange::DefaultMiddleClip;
    const Vector3 here = combatantrange::toVector(WorldPoint(position()));
    inActiveRange = offsetBetween(here, combatantrange::toVector(avatar->getWorldPosition())).length() <= range ? 1 : 0;
    return inActiveRange != 0;
}

Item* Combatant::firstCollectedTarget()
{
    Item* first = nullptr;
    return combatSystem && combatSystem->collectTargets(npcIndex, &first, 1) > 0 ? first : nullptr;
}

bool Combatant::isVisibleFromView() const
{
    WorldView* view = combatantrange::currentView();
    const QOMovementCon* c = controller();
    Element* model = c ? c->getModel() : nullptr;
    return view && model && view->isSphereVisible(model->getWorldCentre(), model->radius);
}

Vector3 Combatant::offsetBetween(const Vector3& a, const Vector3& b) const
{
    const GameMap* map = currentGameMap();
    return map ? map->wrapDelta(a, b) : a - b;
}

std::int32_t Combatant::treasureKindOf(const Item* item)
{
    if (!item)
        return 0;
    const std::uint16_t word = item->type();
    const Type* type = Type::get(word);
    const std::int32_t search = type ? type->baseType : 0;
    return static_cast<std::int32_t>(word >> 12) << 16 | search;
}
