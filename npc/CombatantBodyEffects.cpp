// The combatant's body effects: blood drops, splats, pools and stains, the spray hung on the
// torso, and the impact sparks and sounds of blows.

#include "npc/Combatant.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr std::uint32_t FitsOnly = 0x400;
// The same bit as HiddenFlag: drops, splats and sparks carry it from creation, while pools get it
// only when hidePools is set.
constexpr std::uint32_t BloodFlags = 0x1000;
constexpr std::uint32_t HiddenFlag = 0x1000;
constexpr int SparkType = 5656;
constexpr int SprayType = 3770;
constexpr int TorsoSelector = 1;
constexpr int DeathStain = 2653;
constexpr std::uint32_t SprayMs = 5000;
constexpr int SparkProperty = 32;
constexpr std::int32_t SparkStrength = 220;
constexpr std::uint32_t SparkFadeMs = 350;
constexpr int Drops[] = {1322, 1324, 1325};
constexpr int Stains[] = {2653, 2654, 2658};
// Indexed by sound kind less FirstHitSound, so the order must follow surface materials 0 to 6.
constexpr const char* WeaponSoundNames[] = {"Weapon - Hit Bone",    "Weapon - Hit Chain", "Weapon - Hit Cloth",
                                            "Weapon - Hit Flesh",   "Weapon - Hit Leather",
                                            "Weapon - Hit Plate",   "Weapon - Hit Rock"};
constexpr int FirstHitSound = 6;

int pick(const int (&types)[3])
{
    return types[randomBelow(3)];
}

Quaternion headingAbout(float radians)
{
    return Quaternion::fromAxisLetter('Z', radians);
}

Vector3 uniform(float scale)
{
    return Vector3(scale, scale, scale);
}

void fadeIn(Item* item, std::uint32_t ms)
{
    if (ms != 0 && item && Combatant::itemFades.fadeIn)
        Combatant::itemFades.fadeIn(item, ms);
}

} // namespace

// Material 0 gives 6 and material 6 gives 12; anything outside, such as the -1 used for a missing
// victim, gives 9, the fourth name in WeaponSoundNames.
int Combatant::hitSoundKind(int surfaceMaterial)
{
    return surfaceMaterial >= 0 && surfaceMaterial <= 6 ? FirstHitSound + surfaceMaterial : FirstHitSound + 3;
}

// The point is a copy, so each call scatters afresh around the caller's point, by -16 to 15 units
// on x and y. The handle may hold no item, which callers must check.
ItemHandle Combatant::spawnScatteredItem(int type, WorldPoint point, std::uint32_t flags)
{
    const float heading = static_cast<float>(randomBelow(360)) * DegreesToRadians;
    point.x += randomBelow(32) - 16;
    point.y += randomBelow(32) - 16;
    point.z = static_cast<std::int16_t>(point.z + 1);
    return createItemAt(type, point, headingAbout(heading), flags | FitsOnly);
}

void Combatant::placeBloodItem(std::int32_t x, std::int32_t y, std::int32_t z, int type, bool wide, std::uint32_t flags,
                               float scale, std::uint32_t fadeInMs)
{
    const float heading = static_cast<float>(randomBelow(360)) * DegreesToRadians;
    // Drawn even when not wide, so both cases use the same number of random draws. Only a wide
    // placement uses it, ending 1 to 3 units above z instead of exactly 1.
    const int k = randomBelow(3);
    int spread = 32, offset = -16;
    if (wide) {
        z += k;
        spread = 64;
        offset = -32;
    }
    x += randomBelow(spread) + offset;
    y += randomBelow(spread) + offset;
    z += 1;
    ItemHandle item = createItemAt(type, WorldPoint(x, y, static_cast<std::int16_t>(z)), headingAbout(heading),
                                   flags | FitsOnly);
    // Where nothing could be made, the scale and fade are skipped and the caller is not told.
    if (Item* made = item.get()) {
        made->setScale(uniform(scale), true);
        fadeIn(made, fadeInMs);
    }
}

void Combatant::spawnHitEffects(const Vector3& a, const Vector3& b, bool pools, bool stain, float dropScale,
                                float poolScale, std::uint32_t poolFadeMs)
{
    // Cuts the coordinates to whole units, toward zero, before handing them to the placing
    // function.
    const auto at = [](const Vector3& p, auto place) {
        place(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), static_cast<std::int32_t>(p.z));
    };
    if (bleeds) {
        const auto drops = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
            for (int i = 0; i < 5; ++i)
                placeBloodItem(x, y, z, pick(Drops), true, BloodFlags, dropScale, 0);
        };
        at(a, drops);
        // Close points share one cluster of five drops; beyond 256 units, measured in 3D, b gets
        // five of its own.
        if ((a - b).length() > 256.0f)
            at(b, drops);
    }
    // The stain is laid together with the second pool, so without pools the stain argument has no
    // effect. Pools do not depend on bleeds.
    if (!pools)
        return;
    at(b, [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        placeBloodItem(x, y, z, poolType, false, 0, poolScale, poolFadeMs);
    });
    // The second pool is shifted by 1 to 10 units times poolScale on x and y, always toward the
    // positive side: b.x 100 with a draw of 7 and a scale of 1.5 gives 110.5, cut to 110.
    const Vector3 beside(static_cast<float>(static_cast<std::int32_t>(b.x + static_cast<float>(randomInRange(1, 10)) * poolScale)),
                         static_cast<float>(static_cast<std::int32_t>(b.y + static_cast<float>(randomInRange(1, 10)) * poolScale)),
                         static_cast<float>(static_cast<std::int32_t>(b.z)));
    at(beside, [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        placeBloodItem(x, y, z, poolType, false, 0, poolScale, poolFadeMs);
        if (stain)
            placeBloodItem(x, y, z, pick(Stains), false, 0, poolScale, poolFadeMs);
    });
}

void Combatant::scatterRemains(const Vector3& point)
{
    // A zero vector stands for "no point given", so remains cannot be asked for at the exact
    // origin; the body's position is used instead.
    const WorldPoint at(point == Vector3() ? position() : point);
    if (bleeds)
        for (int i = 0; i < deathSplatCount; ++i)
            if (Item* splat = spawnScatteredItem(pick(Drops), at, BloodFlags).get()) {
                splat->setScale(uniform(deathSplatScale), true);
                splat->setFlagWord(splat->flags() | Item::flagSolid);
            }
    if (leavesPools)
        for (int i = 0; i < poolCount; ++i)
            if (Item* pool = spawnScatteredItem(poolType, at, 0).get()) {
                pool->setScale(uniform(poolScale), true);
                if (hidePools)
                    pool->setFlagWord(pool->flags() | HiddenFlag);
                fadeIn(pool, poolFadeIn);
            }
    if (leavesStain) {
        randomBelow(1);
        if (Item* stain = spawnScatteredItem(DeathStain, at, 0).get()) {
            // The stain shares the pools' scale and fade-in time, even when leavesPools is off and
            // no pool is made.
            stain->setScale(uniform(poolScale), true);
            fadeIn(stain, poolFadeIn);
        }
    }
}

void Combatant::sprayBlood(const Vector3& at, float strength)
{
    const QOMovementCon* c = controller();
    const Vector3 mesh = c ? c->getMeshPositionRef() : position();
    const Vector3 d = at - mesh;
    // Heading from the mesh position to the hit, 0 along +y. Taking off the body's yaw makes it
    // relative to the body, and taking off 3/2 pi equals a quarter turn forward: a hit straight
    // ahead at yaw 0 gives -4.712, the same direction as +1.571.
    const float toHit = std::atan2(-d.x, d.y);
    const float q = normalizeAngle(normalizeAngle(toHit - yaw()) - 4.712389f);
    const WorldPoint place(position());
    ItemHandle spray = createItemAt(SprayType, place, headingAbout(q), FitsOnly);
    Item* item = spray.get();
    if (!item)
        return;
    // The named effect is tried only when the item's own sound did not play.
    if (!item->playSound("Reserved0", nullptr, 0))
        item->playSound(nullptr, "bloodspray", 0);
    item->setScale(uniform(strength), false);
    // The spray's model hangs on the torso as the item stood, turned toward the hit; the world
    // item itself goes.
    const std::uint32_t id = record().attachTypeModelToBodyNode(
        SprayType, TorsoSelector, Vector3(float(place.x), float(place.y), float(place.z)), headingAbout(q), strength);
    // The attachment was built from the type, place and heading, not from this item, so the item
    // can go now; the pointer must not be used afterwards.
    if (currentItemStore && currentItemStore->ownsRecord(item))
        destroyItemInMap(item, currentItemStore->getMapNumber());
    // An id of 0 means nothing was hung, so no slot is taken. Otherwise the type and selector are
    // recorded so that a load can hang the spray again for its remaining time.
    if (id != 0)
        addRemadeAttachment(static_cast<std::int32_t>(id), SprayMs, SprayType, TorsoSelector);
}

void Combatant::spawnSpark(const Vector3& point, float scale, int /*material*/)
{
    ItemHandle spark = createItemAt(SparkType, WorldPoint(point), Quaternion(), BloodFlags | FitsOnly);
    Item* item = spark.get();
    if (!item)
        return;
    spark.setProperty(SparkProperty, SparkStrength);
    item->setScale(uniform(scale), false);
    // The 350 ms is passed as the delay, with the fade step and both sink values 0.
    if (itemFades.fadeOut)
        itemFades.fadeOut(-1, SparkFadeMs, item, 0, 0, 0);
}

void Combatant::onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t /*types*/,
                           int /*victimBleeds*/, int soundFlag)
{
    const int material = victim ? victim->record().surfaceMaterial : -1;
    if (soundFlag)
        if (Item* body = bodyItem())
            body->playSoundForType(WeaponSoundNames[hitSoundKind(material) - FirstHitSound], body->type(), 0);
    // Whole-number division, so the spark grows in steps: 29 gives 2, the size of a blocked blow's
    // spark, 45 gives 3 and 90 gives 5.
    spawnSpark(contact.centre, static_cast<float>(amount / 30 + 2), material);
}

void Combatant::onHitBlocked(const Sphere& contact, std::uint32_t /*value*/)
{
    // The material matters only to a class that overrides spawnSpark, since the base ignores it.
    spawnSpark(contact.centre, 2.0f, 1);
}

const char* Combatant::creatureSoundName(CreatureSound kind)
{
    // The order must match CreatureSound, whose values index this table from Attack at 0 to
    // Threaten at 11.
    static const char* const names[] = {"Attack",    "Death - Normal", "Frighten",   "Get Hit",
                                        "Go Home",   "Movement",       "Notice",     "Reserved 0",
                                        "Reserved 1", "Reserved 2",    "Reserved 3", "Threaten"};
    // The unsigned cast turns a negative value into a huge one, so the single size check rejects
    // both ends with null.
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : nullptr;
}

bool Combatant::playCreatureSound(CreatureSound kind) const
{
    Item* body = bodyItem();
    const char* name = creatureSoundName(kind);
    // Answers false without a body, for a kind without a name, or when the sound did not play; the
    // checks run first so that neither null is used.
    return body && name && body->playSoundForType(name, body->type(), 0);
}
