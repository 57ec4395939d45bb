/*
 * Fires one missile and cleans it up, in two runs of the same process. The first works out launch
 * point, aim and pose from the fire word and the launcher, creates one or two items and sends them
 * to a far goal with movers; the process waits for the first item's mover. The second run applies
 * damage or an explosion where the first item stopped and destroys the items. state_ separates the
 * two: zero means not fired yet, anything else means in flight.
 */
#include "usecode/FireMissleProcess.h"

#include "core/ProcessSaveRecord.h"
#include "core/Random.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "usecode/AreaDamage.h"
#include "usecode/ExplosionProcess.h"
#include "usecode/ItemMotion.h"
#include "usecode/MechanismHooks.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace savefields;

namespace firemissleprocess {

// Layout of the fire word as used below: bits 0 to 8 hold three 3-bit steps for x, y and z, these
// two bits choose the aim, and the top five bits (mask 0xF800) hold the missile kind.
constexpr int aimed = 0x200;
constexpr int facing = 0x400;
constexpr std::uint32_t moverMode = 0x302;
// A target is looked for among the first 100 items with the search tag in this square.
constexpr float targetReach = 2048.0f;
constexpr std::size_t targetCandidates = 100;
constexpr float pi = 3.14159265358979f;

struct MissileKind {
    int kind;
    int type;
    std::uint32_t flags;
    float speed;
};

// Kinds from 0x2000 on: one missile item each.
constexpr MissileKind singleKinds[] = {
    {0x2000, 4252, 0x32, 0.25f},  {0x2800, 1298, 0x0A, 0.25f},  {0x3000, 2131, 0x14, 0.25f},
    {0x3800, 5244, 0x14, 0.125f}, {0x4000, 5239, 0x14, 0.125f}, {0x4800, 2131, 0x14, 0.125f},
    {0x5000, 5240, 0x14, 0.125f}, {0x5800, 5241, 0x14, 0.125f}, {0x6000, 5242, 0x14, 0.125f},
    {0x6800, 5243, 0x14, 0.125f}, {0x7000, 5245, 0x14, 0.125f}, {0x7800, 5246, 0x14, 0.125f},
    {0x8000, 5247, 0x14, 0.125f}, {0x8800, 5248, 0x14, 0.125f},
};

// Maps a 3-bit field to a signed step: 0 to 3 stay as they are, while 4, 5, 6 and 7 become -1, -2,
// -3 and -4.
int stepOf(int bits)
{
    return bits < 4 ? bits : 3 - bits;
}

bool isCharacter(const Item* item)
{
    return item->type() < 512;
}

int baseOf(int type)
{
    const Type* record = Type::get(type);
    return record ? record->baseType : -1;
}

// Kinds up to 0x1800 have no table row: the upper two, 0x1000 and 0x1800, fly at half the speed of
// the lower two.
float speedOf(int kind)
{
    if (kind <= 0x1800)
        return kind == 0x1000 || kind == 0x1800 ? 0.125f : 0.25f;
    for (const MissileKind& k : singleKinds)
        if (k.kind == kind)
            return k.speed;
    return 0.25f;
}

} // namespace firemissleprocess

FireMissleProcess::FireMissleProcess()
{
    setName("FireMissleProcess");
    procType = type;
    setRunMask(63);
}

// Only stores the request; the missile is made by the first run. The tag is cut to 16 bits because
// that is the width setTag() is given later.
FireMissleProcess::FireMissleProcess(Item* launcher, int fireWord, int searchTag, int searchType, int missileTag)
    : FireMissleProcess()
{
    launcher_ = launcher;
    fireWord_ = fireWord;
    searchTag_ = searchTag;
    searchType_ = searchType;
    missileTag_ = missileTag & 0xFFFF;
    if (UsecodeWorld* world = usecodeWorld())
        map_ = world->currentMap();
}

// Returns the nearest matching item, or null when there is none. A candidate matches by the same
// type or by the same base type. The type is tested after the collection, so items of other types
// also use up places in the candidate limit. On equal distances the one found first stays.
Item* findMissileTarget(Item* launcher, int tag, int type)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(launcher))
        return nullptr;
    // Tag 0 means the launcher's own tag, so a launcher can be paired with its targets by tag
    // alone.
    if (tag == 0)
        tag = launcher->tag();
    const WorldPoint from = world->position(launcher);
    std::vector<Item*> near;
    world->collectWithTag(Vector3::fromPosition(from), firemissleprocess::targetReach, tag, near, firemissleprocess::targetCandidates);
    const int wantedBase = firemissleprocess::baseOf(type);
    Item* best = nullptr;
    std::int64_t bestDistance = 0;
    for (Item* candidate : near) {
        if (!Item::isLive(candidate) || candidate == launcher)
            continue;
        // Skipped only when both bits are set; an item with just one of them is still a target.
        if ((candidate->flags() & Item::flagsDormantAndDying) == Item::flagsDormantAndDying)
            continue;
        if (candidate->type() != type && firemissleprocess::baseOf(candidate->type()) != wantedBase)
            continue;
        const WorldPoint at = world->position(candidate);
        const std::int64_t d[3] = {at.x - from.x, at.y - from.y, at.z - from.z};
        bool tooFar = false;
        std::int64_t distance = 0;
        for (std::int64_t c : d) {
            // Rejects a candidate 32768 or more units away on a single axis. The squares are
            // 64-bit because the sum of three can go past the 32-bit range.
            if (c * c >= (std::int64_t{1} << 30))
                tooFar = true;
            distance += c * c;
        }
        if (tooFar)
            continue;
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Runs once, while state_ is zero. Each way out that leaves no usable missile fails the process,
// so land() is not reached with nothing to land.
void FireMissleProcess::fire()
{
    UsecodeWorld* world = usecodeWorld();
    Item* launcher = launcher_.get();
    if (!Item::isLive(launcher)) {
        fail();
        return;
    }
    // Launch point: the model's muzzle face, else the type's offset along its facing.
    Vector3 from = Vector3::fromPosition(world->position(launcher));
    const Quaternion launcherPose = world->orientation(launcher);
    MeshAttachPoint muzzle;
    // A launcher that isn't shown keeps the default attach point, which leads to the offset branch
    // below.
    if (world->isShown(launcher))
        muzzle = MeshAttachPoint(launcher, 42, 0);
    if (muzzle.isValid()) {
        from = muzzle.getPosition();
    } else {
        float offset = 0.0f;
        if (launcher->type() == 1700 || launcher->type() == 1703)
            offset = 40.0f;
        else if (launcher->type() == 5146 || launcher->type() == 5149)
            offset = 30.0f;
        // At angle 0 the offset points along negative y, so a launcher of type 1700 fires from 40
        // units that way. Other types than the four listed fire from their own position.
        const float a = launcherPose.getRotationZ();
        from += Vector3(std::trunc(std::sin(a) * offset), std::trunc(-std::cos(a) * offset), 0.0f);
    }

    // The aim: a target or the free steps, carried on far past it.
    Vector3 delta;
    Vector3 target;
    if (fireWord_ & firemissleprocess::aimed) {
        Item* aim = nullptr;
        // Both bits together mean the avatar is the target. They are cleared afterwards so that
        // the pose below comes from the flight direction and not from the launcher's facing.
        if (fireWord_ & firemissleprocess::facing) {
            aim = world->avatar();
            fireWord_ &= ~(firemissleprocess::aimed | firemissleprocess::facing);
        } else {
            aim = findMissileTarget(launcher, searchTag_, searchType_);
        }
        if (!Item::isLive(aim)) {
            fail();
            return;
        }
        target = Vector3::fromPosition(world->position(aim));
        // A shown character is aimed at half its model's height; other targets are aimed at their
        // position.
        if (firemissleprocess::isCharacter(aim) && world->isShown(aim))
            if (const Element* model = world->element(aim))
                target.z += std::trunc(model->cylinderHeight / 2);
        delta = target - from;
    } else {
        // For example, a fire word of 0x21 gives x step 1 and y step -1 with z step 0.
        delta = Vector3(static_cast<float>(firemissleprocess::stepOf(fireWord_ & 7)), static_cast<float>(firemissleprocess::stepOf((fireWord_ >> 3) & 7)),
                        static_cast<float>(firemissleprocess::stepOf((fireWord_ >> 6) & 7)));
        target = from + delta;
    }
    const auto largest = static_cast<int>(
        std::max({std::fabs(std::trunc(delta.x)), std::fabs(std::trunc(delta.y)), std::fabs(std::trunc(delta.z))}));
    // Carries the goal past the target by whole multiples of delta. A delta of (300, -40, 0) gives
    // 33, so the goal lies 34 deltas from the launch point, 10200 units along x. Beyond 10000
    // units the factor is 0 and the goal is the target itself; the zero test avoids a division by
    // zero.
    const int stretch = largest != 0 ? 10000 / largest : 0;
    Vector3 end = target + delta * static_cast<float>(stretch);

    Quaternion pose;
    // Reached only with the facing bit alone: the missile keeps the launcher's pose, and 2000
    // units along that pose are added to the goal.
    if (fireWord_ & firemissleprocess::facing) {
        pose = launcherPose;
        end += Vector3(0.0f, 2000.0f, 0.0f).rotated(launcherPose);
    } else {
        pose = quaternionFromDirection(end - from);
    }

    const int kind = fireWord_ & 0xF800;
    // Kind 0 is stored as 1, since a zero state would make the next run fire again.
    state_ = kind == 0 ? 1 : kind;
    const WorldPoint launch(from);
    Item* visible = nullptr;
    // These kinds use two items: a carrier, which the process waits for and which marks the point
    // of impact, and a second item created at its position and sent to the same goal.
    if (kind <= 0x1800) {
        Item* carrier = world->createItem(2149, launch, pose, 0x64);
        missile1_ = carrier;
        Item* shown = carrier ? world->createItem(4252, world->position(carrier), pose, 0)
                              : world->createItem(4252, launch, pose, 0x32);
        missile2_ = shown;
        visible = shown;
        explode_ = kind == 0x800 || kind == 0x1800 ? 1 : 0;
    } else {
        // A kind without a table row, such as 0x9000, creates nothing, and the liveness test below
        // then fails the process. Kind 0x2800 is turned by half a circle about z against its
        // flight direction.
        for (const firemissleprocess::MissileKind& k : firemissleprocess::singleKinds)
            if (k.kind == kind)
                visible = world->createItem(k.type, launch, k.kind == 0x2800
                                                              ? Quaternion::product(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), firemissleprocess::pi), pose)
                                                              : pose,
                                            k.flags);
        missile1_ = visible;
        if (visible && kind == 0x2000) {
            world->setProperty(visible, 16, 8);
            visible->playSound("Spell Pitch 1", "Spell 3F Fireball", 1);
        } else if (visible && kind == 0x2800) {
            visible->playSound("Reserved 1", "Missile Sounds", 0);
        } else if (visible && (kind == 0x3000 || kind == 0x4800)) {
            visible->playSound("Reserved 0", "Missile Sounds", 1);
        }
    }
    // In the two-item kinds the tag goes on the second item and not on the carrier.
    if (visible)
        visible->setTag(static_cast<std::uint16_t>(missileTag_));

    Item* first = missile1_.get();
    if (!Item::isLive(first)) {
        fail();
        return;
    }
    const WorldPoint goal(end);
    world->setProperty(first, 88, 1);
    // Only this mover is waited for. If none starts there is no wait, and the next run goes
    // straight to land().
    if (NewItemMover* mover = startItemMover(first, goal, firemissleprocess::speedOf(kind), firemissleprocess::moverMode)) {
        mover->setName("Missile1");
        waitFor(mover);
    }
    if (Item* second = missile2_.get(); Item::isLive(second)) {
        world->setProperty(second, 88, 1);
        if (NewItemMover* mover = startItemMover(second, goal, firemissleprocess::speedOf(kind), firemissleprocess::moverMode))
            mover->setName("Missile2");
    }
}

// Takes the place of impact from the first missile item, wherever its mover left it. Damage and
// explosion come before the destruction because both are given that item.
void FireMissleProcess::land()
{
    UsecodeWorld* world = usecodeWorld();
    Item* first = missile1_.get();
    if (!Item::isLive(first)) {
        fail();
        return;
    }
    const Vector3 at = Vector3::fromPosition(world->position(first));
    // Two kinds deal area damage, each a fixed part plus a random one: 10 plus the draw for
    // 0x2000, 5 plus the draw for 0x2800.
    if (state_ == 0x2000)
        applyAreaDamage(70, randomBelow(40) + 10, at, 0x240, missile1_, 3);
    else if (state_ == 0x2800)
        applyAreaDamage(70, randomBelow(15) + 5, at, 0xB, missile1_, 3);
    if (explode_)
        new ExplosionProcess(first);
    // Each goes through the store that holds it: the map it was made in, after a map change too.
    first->stopSound();
    world->destroyItem(first);
    // The second item is destroyed wherever it is, even if its own mover has not finished.
    if (Item* second = missile2_.get(); Item::isLive(second)) {
        second->stopSound();
        world->destroyItem(second);
    }
    fail();
}

void FireMissleProcess::run()
{
    if (!usecodeWorld()) {
        fail();
        return;
    }
    if (state_ == 0)
        fire();
    else
        land();
}

int FireMissleProcess::save(std::FILE* file)
{
    // The two missile rows stand between the search tag and the explode value, so the integers are
    // not in one block; load() reads them in the same two groups.
    const bool written = Process::save(file) == ProcessSaveRecord::ItemCount && writeWord(file, recordVersion)
        && writeWord(file, launcher_.save()) && writeInt(file, fireWord_) && writeInt(file, searchTag_)
        && writeWord(file, missile1_.save()) && writeWord(file, missile2_.save()) && writeInt(file, explode_)
        && writeInt(file, map_) && writeInt(file, state_) && writeInt(file, searchType_) && writeInt(file, missileTag_)
        && writeReservedWords(file);
    return written ? 1 : 0;
}

int FireMissleProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t launcher = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::int32_t fields[7] = {};
    if (Process::load(file) != ProcessSaveRecord::ItemCount || !readWord(file, version) || version != recordVersion
        || !readWord(file, launcher) || !readInt(file, fields[0]) || !readInt(file, fields[1])
        || !readWord(file, first) || !readWord(file, second))
        return 0;
    for (int i = 2; i < 7; ++i)
        if (!readInt(file, fields[i]))
            return 0;
    // The item rows are resolved before the plain fields are copied, so a row that is refused
    // leaves those fields as they were.
    if (!skipReservedWords(file) || !loadItemRow(launcher_, launcher) || !loadItemRow(missile1_, first)
        || !loadItemRow(missile2_, second))
        return 0;
    fireWord_ = fields[0];
    searchTag_ = fields[1];
    explode_ = fields[2];
    map_ = fields[3];
    // Restoring the state keeps a missile that was already fired from being fired a second time
    // after a load.
    state_ = fields[4];
    searchType_ = fields[5];
    missileTag_ = fields[6];
    return 1;
}

// Takes the fire word first and the launcher second, the other way round from the constructor. A
// launcher that isn't live starts nothing, and nothing is reported back.
void fireMissile(int fireWord, Item* launcher, int searchTag, int searchType, int missileTag)
{
    if (Item::isLive(launcher))
        new FireMissleProcess(launcher, fireWord, searchTag, searchType, missileTag);
}
