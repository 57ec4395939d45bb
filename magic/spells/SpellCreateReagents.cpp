/*
 * Picks a ground spot near the caster and a reagent type for the terrain, sends an effect flying
 * there, and puts the reagent item where the effect was last seen. run calls start while result is
 * 0 and follow while it is 1, so nothing is placed until a later call finds the flying item gone.
 * The same search serves the castability test and the cast. spot changes meaning on the way: first
 * the chosen place, then the flying item's latest position, and it is saved as such.
 */
#include "magic/spells/SpellCreateReagents.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellMaker.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>
#include <vector>

using namespace savefields;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int Directions = 16;
constexpr int StepsPerDirection = 4;
// Both search loops stop at this count, which favours the directions nearest the facing: on open
// ground the first two directions give four spots each and the third only its two nearest.
constexpr std::size_t MostSpots = 10;
constexpr int GroundTolerance = 10;
constexpr std::uint32_t MarkerFlags = 1024;
constexpr std::uint32_t SolidFlag = 2;

// Indexed by the values of terrainClass. A row must not be empty, because chooseReagentType draws
// an index below the row's size.
const std::vector<std::uint16_t> reagentsOfClass[10] = {
    {2193, 2194, 2195, 2198},       // 0
    {2193, 2194, 2195},             // 1
    {2198, 2197, 2193, 2194, 2195}, // 2
    {2192},                         // 3
    {2199},                         // 4
    {2199},                         // 5
    {2193, 2194, 2195, 2198},       // 6
    {2193, 2194, 2195, 2198},       // 7
    {2192},                         // 8
    {2198, 2193, 2196},             // 9
};

// The next turn of the fan: 0, +1, -1, +2, -2, ... steps of pi/8.
float nextTurn(float angle)
{
    // Only the first turn is exactly zero. The sixteen turns run 0, +1, -1 up to +7, -7 and +8
    // steps, so the circle is covered once and straight behind comes last.
    if (angle == 0.0f)
        return Pi / 8;
    return angle > 0.0f ? -angle : -angle + Pi / 8;
}

} // namespace

const std::array<std::uint8_t, 58> SpellCreateReagents::terrainClass = {
    0, 3, 1, 7, 3, 0, 1, 1, 0, 4, 0, 4, 1, 1, 1, 1, 1, 0, 6, 9, 6, 9, 9, 1, 8, 8, 2, 2, 0,
    0, 0, 3, 7, 0, 9, 9, 8, 4, 0, 7, 5, 7, 1, 5, 0, 0, 4, 0, 5, 8, 5, 0, 0, 5, 0, 0, 0, 0,
};

SpellCreateReagents::SpellCreateReagents(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                         int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellCreateReagents");
}

SpellCreateReagents::SpellCreateReagents()
{
    procType = ProcType;
    setName("SpellCreateReagents");
}

bool SpellCreateReagents::canCastOn(Item* casterItem, Item*)
{
    // The search picks at random, so the cast may use another spot than the one found here; only
    // its existence counts.
    return findReagentSpot(SearchStep, casterItem) != Vector3();
}

Vector3 SpellCreateReagents::findReagentSpot(float step, Item* casterItem)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(casterItem))
        return {};
    float height = 0.0f, reach = 0.0f;
    if (const Element* model = world->element(casterItem)) {
        height = model->cylinderHeight;
        reach = model->cylinderRadius;
    }
    // Probes start half the model's height up: with the caster at z 100 and a height of 80, each
    // sweep runs from 140 down to 60, which leaves room for rising or falling ground.
    const Vector3 start = Vector3::fromPosition(world->position(casterItem)) + Vector3(0, 0, height * 0.5f);
    const Quaternion facing = world->orientation(casterItem);
    std::vector<Vector3> spots;
    float turn = 0.0f;
    for (int d = 0; d < Directions && spots.size() < MostSpots; ++d, turn = nextTurn(turn)) {
        Quaternion rotation;
        rotation.setAxisAngle(Vector3(0, 0, 1), turn);
        Vector3 ahead = Vector3(0, -1, 0).rotated(Quaternion::product(facing, rotation));
        ahead.normalize();
        float distance = reach;
        for (int s = 0; s < StepsPerDirection && spots.size() < MostSpots; ++s) {
            // The step is added before the first probe, so with a radius of 20 and a step of 16
            // the probes lie at 36, 52, 68 and 84, clear of the caster's own radius.
            distance += step;
            const Vector3 probe = start + ahead * distance;
            const Vector3 stop = world->sweep(probe, probe - Vector3(0, 0, height), 1.0f, 0);
            const int ground = world->terrainHeight(static_cast<int>(stop.x), static_cast<int>(stop.y));
            // A sweep that stopped well off the terrain is dropped: over terrain at 50 a stop at
            // 58 counts, one at 75 does not.
            if (std::fabs(stop.z - static_cast<float>(ground)) <= GroundTolerance)
                spots.push_back(stop);
        }
    }
    if (spots.empty())
        return {};
    return spots[static_cast<std::size_t>(randomBelow(static_cast<int>(spots.size())))];
}

int SpellCreateReagents::classOfTexture(int texture)
{
    return texture >= 0 && texture < static_cast<int>(terrainClass.size()) ? terrainClass[texture] : 0;
}

std::uint16_t SpellCreateReagents::chooseReagentType(Item* casterItem)
{
    UsecodeWorld* world = usecodeWorld();
    int texture = 0;
    if (world && Item::isLive(casterItem)) {
        const WorldPoint at = world->position(casterItem);
        texture = world->tileTexture(at.x, at.y);
    }
    const std::vector<std::uint16_t>& choices = reagentsOfClass[classOfTexture(texture)];
    return choices[static_cast<std::size_t>(randomBelow(static_cast<int>(choices.size())))];
}

void SpellCreateReagents::run()
{
    if (result == 0)
        start();
    else if (result == 1)
        follow();
}

void SpellCreateReagents::start()
{
    reagentType = chooseReagentType(caster.get());
    spot = findReagentSpot(SearchStep, caster.get());
    UsecodeWorld* world = usecodeWorld();
    if (spot == Vector3() || !world) {
        fireEndCallback();
        fail();
        return;
    }
    // The effect needs an item to fly to, so a marker is created at the spot and becomes the
    // target.
    target = world->createItem(MarkerType, WorldPoint(spot), Quaternion(), MarkerFlags);
    playCastAnimation();
    startSpellCameraOnTarget(caster.get());
    const int words[4] = {reagentType, -1, -1, -1};
    Item* flying = SpellEffectStarter::itemToItem(SpellNumber, 0, caster.get(), target.get(), words);
    if (!flying) {
        fail();
        return;
    }
    createdItem = flying;
    result = 1;
}

void SpellCreateReagents::follow()
{
    UsecodeWorld* world = usecodeWorld();
    // The place is noted on each call while the item lives, since it can no longer be read once
    // the item is gone.
    if (Item* flying = createdItem.get(); Item::isLive(flying)) {
        if (world) {
            spot = Vector3::fromPosition(world->position(flying));
            spotOrientation = world->orientation(flying);
        }
        return;
    }
    // If the item vanished before a call saw it alive, spot is still the place that start chose.
    if (world)
        if (Item* reagent = world->createItem(reagentType, WorldPoint(spot), spotOrientation, SolidFlag))
            reagent->stopMotion();
    fireEndCallback();
    fail();
}

int SpellCreateReagents::save(std::FILE* file)
{
    const bool written = Spell::save(file) == 1 && writeWord(file, recordVersion) && writeVector(file, spot) &&
                         writeQuaternionWxyz(file, spotOrientation) &&
                         writeShort(file, static_cast<std::int16_t>(reagentType)) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int SpellCreateReagents::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::int16_t type = 0;
    if (Spell::load(file) != 1 || !readWord(file, version) || version != recordVersion || !readVector(file, spot) ||
        !readQuaternionWxyz(file, spotOrientation) || !readShort(file, type) || !skipWords(file, 4))
        return 0;
    // Assigned only when the whole record was read; the cast undoes the signed short that save
    // wrote.
    reagentType = static_cast<std::uint16_t>(type);
    return 1;
}

void SpellCreateReagents::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellCreateReagents>, nullptr, canCastOn);
}
