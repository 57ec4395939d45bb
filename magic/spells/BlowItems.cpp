/*
 * Each run looks at a square ahead of the source item and launches the loose items in it, while
 * fragile compact ones get a damage event instead. The work is done in two passes: the first sorts
 * what was found and keeps handles, the second works out each push from the item's place relative
 * to the blow's centre. A shelter near the avatar replaces both passes for that run.
 */
#include "magic/spells/BlowItems.h"

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "usecode/AreaDamage.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <cmath>
#include <vector>

using namespace savefields;

namespace {

constexpr int shelterReach = 1280;
constexpr int shelterHeight = 100;
constexpr std::uint32_t compactFlag = 0x1;
constexpr std::uint32_t gustDamageBits = 2;

} // namespace

BlowItems::BlowItems(Item* source, const Vector3& towards) : sourceItem(source), direction(towards)
{
    // Unit length matters twice in run: reach is then a true distance, and the dot product is the
    // cosine of the angle to the gust.
    direction.normalize();
    resetKind();
    setRunMask(63);
}

BlowItems::BlowItems()
{
    resetKind();
    setRunMask(63);
}

BlowItems::~BlowItems()
{
    sourceItem.release();
}

void BlowItems::resetKind()
{
    procType = ProcType;
    setName("BlowItems");
}

bool BlowItems::shelterTriggered()
{
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    if (!Item::isLive(avatar))
        return false;
    const WorldPoint at = world->position(avatar);
    Item* shelter = world->findItemOfTypeWithTag(world->currentMap(), ShelterTag, ShelterBaseType, at, shelterReach);
    if (!shelter)
        return false;
    // The limits are exclusive: a shelter 99 above or below the avatar counts, one at 100 does
    // not.
    const int height = world->position(shelter).z - at.z;
    if (height <= -shelterHeight || height >= shelterHeight)
        return false;
    if (triggerSystem)
        triggerSystem->triggerItem(shelter, 0, 0);
    return true;
}

void BlowItems::run()
{
    // The gust's end ends the process, near a shelter too.
    Item* source = sourceItem.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(source) || !world) {
        fail();
        return;
    }
    // Only this run is given up; the process lives on and looks for a shelter again next time.
    if (shelterTriggered())
        return;

    const Vector3 centre = Vector3::fromPosition(world->position(source)) + direction * reach;
    const WorldPoint at(centre);
    std::vector<Item*> found;
    world->collectInSquare(centre, static_cast<float>(radius), found, areaCandidateLimit);
    // Handles let the second pass ask whether an item is still live after the damage events and
    // launches that came before its turn.
    std::vector<ItemHandle> gathered;
    for (Item* item : found) {
        // FireRingWatcher looks up NPC records for types below 512; the gust passes them over, so
        // it does not push characters.
        if (item->type() < 512)
            continue;
        const Type* type = Type::get(item->type());
        if (!type)
            continue;
        if ((item->flags() & compactFlag) && type->baseType == FragileBaseType) {
            sendUsecodeEvent(item, usecodeEvent::Damage, nullptr, 0, gustDamageBits);
            continue;
        }
        // With the default limit of 254, weights 0 and 255 stay put.
        if (type->weight >= 1 && type->weight <= maxWeightClass && gathered.size() < maxGathered)
            gathered.emplace_back(item);
    }

    for (const ItemHandle& handle : gathered) {
        Item* item = handle.get();
        if (!Item::isLive(item))
            continue;
        const WorldPoint p = world->position(item);
        Vector3 v(static_cast<float>(p.x - at.x), static_cast<float>(p.y - at.y),
                  static_cast<float>(static_cast<std::int16_t>(p.z - at.z)));
        const float length = v.length();
        // Length 0 would divide by zero below and has no direction; the upper limit trims the
        // square to a sphere around the centre.
        if (length == 0.0f || length >= static_cast<float>(radius))
            continue;
        v = v * (1.0f / length);
        const float dot = direction.dot(v);
        // Items beside or behind the centre are left alone, even those between it and the source.
        if (dot <= 0.0f)
            continue;
        // With strength 1000 and radius 128, an item straight ahead at distance 32 gets 1000 * 1 *
        // 0.5 * 0.75 = 375; at 96 it gets 125.
        v = v * (strength * dot * 0.5f * (1.0f - length / static_cast<float>(radius)));
        // An item below the centre is lifted instead of being driven downwards.
        v.z = std::fabs(v.z);
        logMessage("gust: item %d pushed from %d %d %d", item->type(), p.x, p.y, p.z);
        world->launch(item, v);
    }
}

int BlowItems::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, recordVersion)
        && writeVector(file, direction) && writeFloat(file, strength) && writeByte(file, maxWeightClass)
        && writeFloat(file, reach) && writeQuaternion(file, rotation) && writeWord(file, sourceItem.save())
        && writeInt(file, radius) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int BlowItems::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0, sourceRow = 0;
    Vector3 loadedDirection;
    float loadedStrength = 0, loadedReach = 0;
    std::uint8_t weightClass = 0;
    Quaternion loadedRotation;
    std::int32_t loadedRadius = 0;
    // Everything is read into locals first, so a short or foreign record leaves this class's
    // fields as they were.
    if (!readWord(file, version) || version != recordVersion || !readVector(file, loadedDirection)
        || !readFloat(file, loadedStrength) || !readByte(file, weightClass) || !readFloat(file, loadedReach)
        || !readQuaternion(file, loadedRotation) || !readWord(file, sourceRow) || !readInt(file, loadedRadius)
        || !skipWords(file, 4))
        return 0;
    direction = loadedDirection;
    strength = loadedStrength;
    maxWeightClass = weightClass;
    reach = loadedReach;
    rotation = loadedRotation;
    sourceItem.load(sourceRow);
    radius = loadedRadius;
    return 1;
}
