/*
 * Rolls the table rows of a creature family against their chances and turns the hits into items
 * lying around a point. generateTreasure settles the type and amount of a row, drop creates the
 * item high up and sets its properties, and placeDroppedItem turns it, moves it to a free spot and
 * stops it. Gold and type 5652 become one item with the amount in a property, while other types
 * become separate items. Without a usecode world nothing is made or moved.
 */
#include "usecode/Treasure.h"

#include "core/Quaternion.h"
#include "core/Random.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>

namespace {

constexpr int gold = 908;
constexpr int counted = 5652; // dropped as one item holding the amount
constexpr int quantityProperty = 17;
constexpr int translucencyProperty = 32;
constexpr std::uint32_t translucentFlag = 0x1000;
constexpr int hiddenLevel = 256;
constexpr int creationLift = 30000;
constexpr float dropSpread = 30.0f;
constexpr float leastLift = 50.0f;

// chance is a percentage held against a roll from 1 to 100; least and greatest bound the amount,
// both included.
struct Row {
    int type; // -1: a pick from the list
    int chance;
    int least;
    int greatest;
    bool hidden = false;
    int list = 0; // 1 to 7 for type -1
};

// count says how many of the eight places are rolled; places left out of the initializer are
// zero-filled.
struct Entry {
    int family;
    std::array<Row, 8> rows;
    int count;
};

constexpr int L1[] = {2653, 2771, 2766};
constexpr int L2[] = {4631, 4633, 4635};
constexpr int L3[] = {4624, 4628, 4630};
constexpr int L4[] = {4636, 4639, 4644};
constexpr int L5[] = {3424, 3425, 3426};
constexpr int L6[] = {5351, 5343, 5344};
constexpr int L7[] = {5351, 5343, 5345, 5349, 5357, 5356};
// Index 0 is an empty filler so that list numbers 1 to 7 index directly; a row of type -1 has to
// name one of those.
constexpr std::span<const int> lists[] = {{}, L1, L2, L3, L4, L5, L6, L7};

constexpr Row one(int type, int chance)
{
    return {type, chance, 1, 1};
}
constexpr Row pick(int list, int chance)
{
    return {-1, chance, 1, 1, false, list};
}

// The rows shared by families 326, 149 and 212.
constexpr std::array<Row, 8> hoard = {Row{gold, 100, 500, 750}, one(879, 90), one(876, 80), one(877, 70),
                                      one(874, 60),           one(875, 50), one(878, 40)};

// Rows roll independently, so several, one or none may hit. Family 207 has a 90 percent chance of
// 50 to 80 gold and, apart from that, a 10 percent chance of one item out of 4631, 4633 and 4635.
// A row with chance 0, as in family 35, cannot hit.
constexpr Entry table[] = {
    {19, {one(2673, 100), Row{gold, 100, 5, 15}}, 2},
    {193, {Row{gold, 100, 1, 10}}, 1},
    {35, {Row{gold, 100, 20, 35}, one(2193, 30), one(0, 0)}, 3},
    {187, {Row{gold, 100, 1, 10}}, 1},
    {207, {Row{gold, 90, 50, 80}, pick(2, 10)}, 2},
    {142, {Row{gold, 95, 75, 100}, pick(1, 5), pick(2, 5), pick(3, 5), pick(4, 5)}, 5},
    {184, {Row{gold, 100, 300, 600}}, 1},
    {33, {Row{gold, 100, 300, 600}}, 1},
    {134, {Row{gold, 100, 300, 600}}, 1},
    {130, {Row{gold, 100, 250, 500}}, 1},
    {326, hoard, 7},
    {149, hoard, 7},
    {212, hoard, 7},
    {220, {Row{879, 90, 1, 3}, one(876, 60)}, 2},
    {137, {pick(4, 35)}, 1},
    {16, {Row{876, 80, 1, 3}, one(877, 50), pick(6, 50)}, 3},
    {56, {one(5351, 80), one(5360, 50), one(5363, 70), one(5370, 10)}, 4},
    {202, {Row{gold, 100, 200, 300}, one(5351, 55)}, 2},
    {66, {Row{gold, 90, 100, 150}, one(833, 25)}, 2},
    {69, {Row{gold, 90, 100, 150}, one(833, 25)}, 2},
    {81, {Row{gold, 95, 50, 100}}, 1},
    {204, {one(3529, 100), one(876, 60)}, 2},
    {205, {one(3529, 100), one(877, 50)}, 2},
    {194, {Row{gold, 100, 5, 10}}, 1},
    {192, {Row{gold, 100, 10, 25}, pick(2, 5)}, 2},
    {34, {one(2640, 70), Row{gold, 100, 150, 200}}, 2},
    {17, {one(5345, 60), one(5351, 50), one(5361, 30)}, 3},
    {47, {one(2199, 30), one(877, 90)}, 2},
    {46, {one(2195, 30), one(874, 80)}, 2},
    {300, {one(5362, 60), one(5345, 90), Row{gold, 80, 150, 250, true}}, 3},
    {76, {Row{gold, 95, 25, 60}, pick(7, 40)}, 2},
    {44, {one(3692, 80), Row{gold, 90, 50, 75}}, 2},
    {15, {pick(5, 30), Row{gold, 80, 25, 40}}, 2},
    {50, {one(4836, 80), Row{counted, 90, 10, 20}, Row{gold, 50, 30, 60}}, 3},
    {210, {one(833, 90)}, 1},
    {158, {Row{gold, 100, 5, 10}}, 1},
    {242, {one(2198, 50), Row{gold, 90, 30, 50}}, 2},
    {195, {Row{gold, 100, 120, 200}, one(2192, 30)}, 2},
    {288, {Row{gold, 95, 20, 35}}, 1},
    {198, {Row{gold, 90, 10, 30}}, 1},
    {152, {Row{gold, 85, 40, 80}}, 1},
    {332, {one(1042, 20), Row{gold, 100, 40, 100}}, 2},
};
static_assert(std::size(table) == 42);

// Makes one item high above the point, with its amount and hidden mark, and lays it down beside
// the point. False when none was made.
bool drop(UsecodeWorld& world, int type, int quantity, bool hidden, const Vector3& point)
{
    WorldPoint high(point);
    // The sum is formed as int and capped before the cast, so a high point cannot wrap to a
    // negative height: 5000 + 30000 becomes 32767.
    high.z = static_cast<std::int16_t>(
        std::min<int>(high.z + creationLift, std::numeric_limits<std::int16_t>::max()));
    Item* item = world.createItem(type, high, Quaternion(), 0);
    if (!item)
        return false;
    if (quantity > 0)
        world.setProperty(item, quantityProperty, quantity);
    if (hidden) {
        world.setProperty(item, translucencyProperty, hiddenLevel);
        item->setFlags(item->flags() | translucentFlag);
    }
    static constexpr float directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // One of the four axis directions, 30 units out; the search in placeDroppedItem may still move
    // the item from there.
    const auto& d = directions[randomInRange(0, 3)];
    placeDroppedItem(item, point + Vector3(d[0] * dropSpread, d[1] * dropSpread, 0.0f));
    return true;
}

} // namespace

// The limits are tested in rising order, so each is the top of its range: 35 fails 20, passes 50
// and gives 1519. Zero and negative amounts share the type of a single coin.
int goldPileType(int amount)
{
    if (amount <= 1)
        return 1279;
    if (amount <= 5)
        return 1280;
    if (amount <= 20)
        return 1281;
    if (amount <= 50)
        return 1519;
    return 1282;
}

int generateTreasure(int family, const Vector3& point)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return 0;
    // Read once before the rolls, so gold dropped by this call does not change the answer for
    // later rows.
    const bool goldRoom = world->avatarGoldRoom() > 0;
    int made = 0;
    for (const Entry& entry : table) {
        if (entry.family != family)
            continue;
        for (int r = 0; r < entry.count; ++r) {
            const Row& row = entry.rows[static_cast<std::size_t>(r)];
            // With chance 90 the rolls 91 to 100 skip the row; with chance 100 none does.
            if (randomInRange(1, 100) > row.chance)
                continue;
            int type = row.type;
            if (type < 0) {
                const std::span<const int> list = lists[row.list];
                // Resolved before the amount is used, because the branches below decide by the
                // final type.
                type = list[static_cast<std::size_t>(randomInRange(0, static_cast<int>(list.size()) - 1))];
            }
            const int amount = randomInRange(row.least, row.greatest);
            if (type == gold) {
                if (goldRoom && amount != 0)
                    made += drop(*world, goldPileType(amount), amount, row.hidden, point) ? 1 : 0;
            } else if (type == counted) {
                made += drop(*world, type, amount, row.hidden, point) ? 1 : 0;
            } else {
                // An amount of 3 gives three items, each with its own direction and heading.
                // Quantity 0 makes drop leave the amount property alone.
                for (int n = 0; n < amount; ++n)
                    made += drop(*world, type, 0, row.hidden, point) ? 1 : 0;
            }
        }
    }
    return made;
}

void placeDroppedItem(Item* item, const Vector3& point)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !item)
        return;
    Vector3 extent;
    if (const Element* model = world->element(item))
        extent = model->maximum - model->minimum;
    const float heading = static_cast<float>(randomInRange(0, 360)) * std::numbers::pi_v<float> / 180.0f;
    Quaternion orientation = Quaternion::fromAxisAngle(Vector3::unitZ, heading);
    float height = extent.z;
    // Tipping by a quarter turn about x brings the y extent upright, so an item 10 deep and 100
    // tall lies down with a height of 10.
    if (extent.y < extent.z) {
        orientation = Quaternion::product(orientation,
                                          Quaternion::fromAxisAngle(Vector3::unitX, std::numbers::pi_v<float> / 2));
        height = extent.y;
    }
    // Half the resting height, but at least 50: a height of 160 lifts by 80, a height of 60 by 50
    // instead of 30.
    const float lift = std::max(height / 2.0f, leastLift);
    // Placing the item where it already is serves only to set its orientation, since
    // placeNearestFree below is given just a point.
    world->place(item, world->position(item), orientation, false);
    const WorldPoint above(point + Vector3(0.0f, 0.0f, lift));
    item->setFlags(item->flags() | Item::flagSolid);
    world->placeNearestFree(item, above);
    // Set again after the move, so the item ends solid whatever the placing did to its flags.
    item->setFlags(item->flags() | Item::flagSolid);
    world->setVelocity(item, Vector3(), Vector3());
}
