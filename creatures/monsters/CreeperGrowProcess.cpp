/*
 * Places a young plant and enlarges it run by run until it has its full scale. plantAt() is the
 * way in: it makes the process, lets placePlant() create and settle the body, then sets the
 * starting scale and the time that run() measures from. save() and load() carry the time elapsed
 * instead of a clock reading, and postLoad() sees to a plant that has no controller.
 */
#include "creatures/monsters/CreeperGrowProcess.h"

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "creatures/Movesys.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "motion/movement/QOMovementCon.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

constexpr float PlantLift = 2.0f;
// The plant's movement type.
constexpr int PlantMovementType = 28;

void scalePlant(const ItemHandle& plant, float scale)
{
    if (Item* item = plant.get(); Item::isLive(item))
        item->setScale(Vector3(scale, scale, scale), false);
}

} // namespace

CreeperGrowProcess::CreeperGrowProcess()
{
    setName("CreeperGrowProcess");
    procType = ProcType;
    setRunMask(RunMask);
}

CreeperGrowProcess::~CreeperGrowProcess()
{
    plant = ItemHandle();
}

bool CreeperGrowProcess::placePlant(const Vector3& point)
{
    const Vector3 at = point + Vector3(0.0f, 0.0f, PlantLift);
    plant = createItemOfType(PlantType, WorldPoint(at), 0);
    Item* made = plant.get();
    if (!Item::isLive(made))
        return false;
    made->setFlagWord(made->flags() | Item::flagSolid);
    // A body that came without a controller gets one, since it is the controller's cacheIn() that
    // accepts or refuses the spot; on a refusal the new item is removed again. With no current
    // item store there is no controller and the spot is accepted untested.
    QOMovementCon* c = currentItemStore ? movementControllerOf(made) : nullptr;
    if (!c && currentItemStore)
        c = createMovesys(PlantMovementType, made);
    if (c && !c->cacheIn(at, c->getYaw(), false)) {
        MonsterCombatant::destroyItem(plant);
        return false;
    }
    return true;
}

CreeperGrowProcess* CreeperGrowProcess::plantAt(const Vector3& point)
{
    auto* grow = new CreeperGrowProcess;
    if (!grow->placePlant(point)) {
        grow->fail();
        return nullptr;
    }
    grow->addItem(grow->plant.get());
    grow->setMapToCurrent();
    grow->scale = StartScale;
    scalePlant(grow->plant, StartScale);
    grow->growthRate = GrowthRate;
    grow->growStart = MonsterCombatant::now();
    logMessage("creature: CreeperGrowProcess planted NPC %d at %d %d", grow->plant.get()->type(),
               static_cast<int>(point.x), static_cast<int>(point.y));
    return grow;
}

void CreeperGrowProcess::run()
{
    Item* item = plant.get();
    // A plant that has reached full scale keeps its process until the next run, which ends it
    // here. The live check has to come before the flags are read from the item.
    if (scale >= FullScale || !Item::isLive(item) || !(item->flags() & Item::flagShown)) {
        fail();
        return;
    }
    // Each run adds all the time since planting: the growth speeds up as it goes.
    scale = std::min(FullScale, scale + static_cast<float>(MonsterCombatant::now() - growStart) * growthRate);
    // At GrowthRate, with runs 100 ms apart, the additions are about 0.0021, 0.0042, 0.0063 and so
    // on. Their sum passes the 0.5 needed on run 22, and min() cuts the excess off at 0.75.
    scalePlant(plant, scale);
    if (scale >= FullScale)
        logMessage("creature: CreeperGrowProcess grown NPC %d scale %.2f -> %.2f", item->type(), StartScale, FullScale);
}

int CreeperGrowProcess::save(std::FILE* file)
{
    const std::uint32_t elapsed = MonsterCombatant::now() - growStart;
    return ItemProcess::save(file) == 1 && writeInt(file, saveVersion) && writeWord(file, plant.save()) &&
                   writeFloat(file, scale) && writeFloat(file, growthRate) &&
                   writeInt(file, static_cast<std::int32_t>(elapsed))
               ? 1
               : 0;
}

int CreeperGrowProcess::load(std::FILE* file)
{
    std::int32_t version = 0, elapsed = 0;
    std::uint32_t row = 0;
    float readScale = 0.0f, readRate = 0.0f;
    if (ItemProcess::load(file) != 1 || !readInt(file, version) || version < 1 || version > saveVersion ||
        !readWord(file, row) || !readFloat(file, readScale) || !readFloat(file, readRate) || !readInt(file, elapsed))
        return 0;
    // A NaN scale would pass through clamp() and a negative rate would shrink the plant, so such a
    // record is refused before the fields below change.
    if (!std::isfinite(readScale) || !std::isfinite(readRate) || readRate < 0.0f || elapsed < 0)
        return 0;
    plant.load(row);
    scale = std::clamp(readScale, StartScale, FullScale);
    growthRate = readRate;
    // A plant saved 5000 ms after planting counts as planted 5000 ms ago, so its growth goes on at
    // the pace it had.
    growStart = MonsterCombatant::now() - static_cast<std::uint32_t>(elapsed);
    return 1;
}

void CreeperGrowProcess::postLoad()
{
    if (Item* item = plant.get(); Item::isLive(item) && currentItemStore && !movementControllerOf(item))
        attachMovementCon(item);
}
