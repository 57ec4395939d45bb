// Zuriv's ship in the sample world (map 14): its source places the ship, Zuriv on its deck with her
// trigger 1, the destination markers and the port areas; in q7, the player character, started from a
// slot saved on the deck, asks Zuriv to sail to Ravuvor, the ship carries both there and the camera
// follows.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Ship = 6480;
constexpr int Zuriv = 9;
constexpr int MarkerType = 1134;
constexpr int DeckMarker = 2603;
constexpr int FirstDestination = 2920;
constexpr int Ravuvor = 6;
// The port areas by voyage value, and the other places of her talks.
constexpr int PortAreas[9] = {27, 23, 30, 38, 29, 28, 31, 32, 33};
constexpr int OtherAreas[] = {24, 37, 47, 52, 58, 65, 66, 67, 68};

const SampleWorld::PlacedItem* findMarker(const SampleWorld::Map& map, int tag)
{
    for (const SampleWorld::PlacedItem& item : map.items)
        if (item.type == MarkerType && item.tag == tag)
            return &item;
    return nullptr;
}

const SampleWorld::Area* findArea(const SampleWorld& world, int number)
{
    for (const SampleWorld::Area& area : world.areas)
        if (area.number == number && area.map == 14)
            return &area;
    return nullptr;
}

bool inside(const SampleWorld::Area& area, int x, int y)
{
    for (const SampleWorld::AreaBox& box : area.boxes)
        if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)
            return true;
    return false;
}

// The marker-flag value that the script sets, from the list in data/.
int markerValue(int script)
{
    const std::filesystem::path list = std::filesystem::path(SAMPLE_WORLD_SOURCE).parent_path() / "zuriv-voyage.json";
    const jsonsource::Json root = jsonsource::Json::parse(testsupport::readWholeFile(list.string()));
    for (const jsonsource::Json& marker : root.at("markers"))
        if (marker.at("script").get<int>() == script)
            return marker.at("value").get<int>();
    return -1;
}

TEST(ZurivVoyageSource, TheShipMarkersAndPortsStandApart)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* map = world.findMap(14);
    ASSERT_NE(map, nullptr);

    const SampleWorld::ItemType* ship = world.findType(Ship);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->baseType, 2032) << "the ship is a path platform";
    const SampleWorld::PlacedItem* deck = findMarker(*map, DeckMarker);
    ASSERT_NE(deck, nullptr);
    const auto zuriv = std::find_if(world.npcs.begin(), world.npcs.end(),
                                    [](const SampleNpcs::Npc& npc) { return npc.number == Zuriv; });
    ASSERT_NE(zuriv, world.npcs.end());
    EXPECT_EQ(zuriv->triggers[1], 200) << "her trigger 1 is the voyage";
    EXPECT_LT(std::hypot(zuriv->x - deck->x, zuriv->y - deck->y), 200.0) << "Zuriv stands on the deck";
    // Standing on the deck she rides the ship: unseated, her body would stop it at its mooring.
    const auto placedShip = std::find_if(map->items.begin(), map->items.end(),
                                         [](const SampleWorld::PlacedItem& item) { return item.type == Ship; });
    ASSERT_NE(placedShip, map->items.end());
    EXPECT_EQ(zuriv->rideLink, ship->baseType << 16 | placedShip->tag) << "Zuriv rides the ship";

    std::vector<const SampleWorld::Area*> areas;
    for (int number : PortAreas)
        areas.push_back(findArea(world, number));
    for (int number : OtherAreas)
        areas.push_back(findArea(world, number));
    for (const SampleWorld::Area* area : areas) {
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(inside(*area, deck->x, deck->y)) << "the deck lies in area " << area->number;
        EXPECT_FALSE(inside(*area, zuriv->x, zuriv->y)) << area->number;
        for (const SampleWorld::Area* other : areas) {
            if (other == area)
                continue;
            for (const SampleWorld::AreaBox& box : other->boxes)
                EXPECT_FALSE(inside(*area, box.x0, box.y0) || inside(*area, box.x1, box.y1))
                    << area->number << " and " << other->number << " overlap";
        }
    }
    for (int value = 0; value < 9; ++value) {
        const SampleWorld::PlacedItem* marker = findMarker(*map, FirstDestination + value);
        ASSERT_NE(marker, nullptr) << value;
        EXPECT_TRUE(inside(*areas[static_cast<std::size_t>(value)], marker->x, marker->y)) << value;
        EXPECT_EQ(markerValue(201 + value), 10 + value) << "the arrival's marker value";
    }
    // What her scenes look for or give: each type is there, with a picture in the inventory so
    // that a body takes it.
    for (int type : {2940, 2941, 2942, 2943, 2944, 2945, 2946, 2947, 4885, 5449, 5451, 5596, 5783}) {
        const SampleWorld::ItemType* record = world.findType(type);
        ASSERT_NE(record, nullptr) << type;
        EXPECT_NE(record->gumpShape, 7041) << type;
    }
    // What they look for lies on the ground of map 14, near the ship and in no area of her talks.
    for (int type : {2940, 2941, 2942, 2943, 2944, 2945, 2946, 2947, 4885, 5449, 5451}) {
        const auto placed = std::find_if(map->items.begin(), map->items.end(),
                                         [type](const SampleWorld::PlacedItem& item) { return item.type == type; });
        ASSERT_NE(placed, map->items.end()) << type;
        EXPECT_TRUE(placed->x >= 7000 && placed->x <= 10000 && placed->y >= 5000 && placed->y <= 7900) << type;
        for (const SampleWorld::Area* area : areas)
            EXPECT_FALSE(inside(*area, placed->x, placed->y)) << type << " in area " << area->number;
    }
}

// The people whose talks Zuriv's scenes read have records on map 14; those whose talk looks at
// their place stand in its area: the false Zuriv in the cell (47), Zuriv at home in her house
// (24), Tamsel in a tavern (65).
TEST(ZurivVoyageSource, TheCastOfHerScenesStandsWhereTheirTalksLook)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const struct {
        int npc;
        int area;   // 0: any place
    } cast[] = {{92, 47}, {114, 24}, {18, 65}, {111, 0}, {117, 0}, {113, 0}, {102, 0}, {161, 0}, {7, 0}, {11, 0}};
    for (const auto& c : cast) {
        const auto npc = std::find_if(world.npcs.begin(), world.npcs.end(),
                                      [&](const SampleNpcs::Npc& n) { return n.number == c.npc; });
        ASSERT_NE(npc, world.npcs.end()) << c.npc;
        EXPECT_EQ(npc->map, 14) << c.npc;
        EXPECT_NE(world.findType(c.npc), nullptr) << c.npc << " has a body type";
        if (c.area != 0) {
            const SampleWorld::Area* area = findArea(world, c.area);
            ASSERT_NE(area, nullptr) << c.area;
            EXPECT_TRUE(inside(*area, npc->x, npc->y)) << c.npc;
        }
    }
}

// Every trigger script the talks fire sets the marker flag to its own value first: the list in
// data/ names the script, the value and the body and trigger that run it.
TEST(ZurivVoyageSource, EachTalkFiredScriptSetsItsOwnMarkerValue)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const std::filesystem::path list = std::filesystem::path(SAMPLE_WORLD_SOURCE).parent_path() / "zuriv-voyage.json";
    const jsonsource::Json root = jsonsource::Json::parse(testsupport::readWholeFile(list.string()));
    const int flag = root.at("markerFlag").get<int>();
    std::set<int> values;
    int bound = 0;
    for (const jsonsource::Json& marker : root.at("markers")) {
        const int id = marker.at("script").get<int>();
        const int value = marker.at("value").get<int>();
        EXPECT_TRUE(values.insert(value).second) << "value " << value << " is used twice";
        const auto script = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                         [id](const SampleWorld::TriggerScript& s) { return s.id == id; });
        ASSERT_NE(script, world.triggerScripts.end()) << id;
        ASSERT_FALSE(script->commands.empty()) << id;
        EXPECT_EQ(script->commands[0], (std::array<int, 4>{13, 0, 0, flag | value << 9})) << id;
        if (!marker.contains("npc"))
            continue;
        const int number = marker.at("npc").get<int>();
        const auto npc = std::find_if(world.npcs.begin(), world.npcs.end(),
                                      [number](const SampleNpcs::Npc& n) { return n.number == number; });
        ASSERT_NE(npc, world.npcs.end()) << number;
        EXPECT_EQ(npc->triggers[static_cast<std::size_t>(marker.at("trigger").get<int>())], id) << number;
        ++bound;
    }
    EXPECT_EQ(bound, 8) << "Zuriv's voyage, the false Zuriv, three lost souls and Dureviriri's three";
}

// Started from a slot saved with the player character on the deck's marker, still (its touch of the
// deck recorded but not yet announced when the slot was saved), the player character rides the
// ship after the load; with Ravuvor open the menu offers never mind, Ravuvor and Verevir: the second
// sails. Flag 292 takes Ravuvor's value, the ship arrives (its last path marker's script sets the
// marker flag) and a screenshot then is taken from over the Ravuvor marker.
TEST(ZurivVoyageGame, ZurivSailsTheShipWithThePlayerCharacterToRavuvor)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::string made;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 14, 14, DeckMarker, made), 0) << made;
    const int arrived = markerValue(201 + Ravuvor);
    ASSERT_GT(arrived, 0);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 wait platform: 6480 carries NPC 0\n0 screenshot\n0 flag 308 1\n0 use 9\n"
                                           "0 wait speech: Where wouldst\n" +
                                           testsupport::keyPress(0x0D, 0x1C) + "0 choose 2\n0 wait flag: 510 1 -> " +
                                           std::to_string(arrived) + "\n0 screenshot\n0 quit\n",
                                       log),
              0)
        << log;
    std::size_t at = 0;
    for (const char* line : {"talk: CorvinaConversationProcess state 88", "talk: CorvinaConversationProcess state 95",
                             "flag: 292 0 -> 6", "flag: 510 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    const std::regex shot("Screenshot [^:]*: eye (-?[0-9.]+) (-?[0-9.]+) ");
    std::vector<std::pair<float, float>> eyes;
    for (std::sregex_iterator it(log.begin(), log.end(), shot), end; it != end; ++it)
        eyes.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
    ASSERT_EQ(eyes.size(), 2u) << log;

    SampleWorld world;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::PlacedItem* target = nullptr;
    for (const SampleWorld::Map& m : world.maps)
        if (m.number == 14)
            target = findMarker(m, FirstDestination + Ravuvor);
    ASSERT_NE(target, nullptr);
    // The camera keeps its offset from the player character, who rode on the deck 60 units from the
    // ship's middle: it stands over the Ravuvor marker now, far from where it began.
    const float startX = 8440.0f, startY = 6450.0f;
    const float riderX = eyes[1].first - (eyes[0].first - startX), riderY = eyes[1].second - (eyes[0].second - startY);
    EXPECT_GT(std::hypot(eyes[1].first - eyes[0].first, eyes[1].second - eyes[0].second), 800.0f) << log;
    EXPECT_LT(std::hypot(riderX - static_cast<float>(target->x), riderY - static_cast<float>(target->y)), 200.0f) << log;
}


// Rirura, told that goblins destroyed his village (482, 519), repents and names the way to the Bell
// of Courage (327, which Zuriv's talks read), and his trigger lets him rest: its marker value is set
// and his body is concealed.
TEST(ZurivStoryGame, RiruraRepentsAndFindsRest)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 7150, 5250, 2600, 1200);
    const std::string script = "0 flag 482 1\n0 flag 519 1\n0 use 111\n0 choose 1\n0 choose 1\n0 choose 1\n"
                               "0 wait trigger: 111 concealed\n0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log), 0) << log;
    std::size_t at = 0;
    for (const char* line : {"talk: RiruraConversationProcess state 15", "talk: RiruraConversationProcess state 18",
                             "talk: RiruraConversationProcess state 25", "talk: RiruraConversationProcess state 28",
                             "flag: 327 0 -> 1", "talk: RiruraConversationProcess state 29", "flag: 510 0 -> 3",
                             "trigger: 111 concealed"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// Tamsel, who drinks in the tavern of area 65, answers a use with one of that tavern's three lines.
TEST(ZurivStoryGame, TamselToastsWithALineOfHisTavern)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 8775, 7650, 2600, 1200);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use 18\n0 wait talk: TamselConversationProcess\n0 wait speech closed\n0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t talk = log.find("talk: TamselConversationProcess state 1");
    ASSERT_NE(talk, std::string::npos) << log;
    const std::size_t speech = log.find("speech: ", talk);
    ASSERT_NE(speech, std::string::npos) << log;
    const std::string line = log.substr(speech + 8, log.find('\n', speech) - speech - 8);
    const std::set<std::string> tavern = {"Biscuits and a cold brew. What more could a man want?",
                                          "There is no such thing as too many biscuits.",
                                          "One more drink and my teeth will float."};
    EXPECT_EQ(tavern.count(line), 1u) << line;
}

} // namespace
