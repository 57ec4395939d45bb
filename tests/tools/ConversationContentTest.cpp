// The sample world's conversation content, read from its sources: the talking objects and the
// people the conversations name stand near the start of map 14 with what their scripts read (the
// talking-object property, the gate variants, the trigger scripts of triggers 2 and 3, area 42),
// and their lines are texts, a few of them voiced. The regional people stand west of Millbrook with
// the items and merchant lists their talks use, and each trigger their talks fire sets the marker
// flag to its own value.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/MerchantBooks.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/SampleWorldContent.h"
#include "tests/tools/TalkGame.h"
#include "tests/tools/TalkScripts.h"
#include "tools/JsonSource.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::runTalkScript;
using testsupport::skipLine;

constexpr int TalkingObjectProperty = 89;
constexpr int SetFlagCommand = 13;
constexpr int TalkingObjectRecord = 215;

bool nearTheStart(int x, int y)
{
    return x >= 4300 && x <= 5500 && y >= 11500 && y <= 12800;
}

class ConversationContent : public SampleWorldContent {
protected:
    // The base type of an item type, the type itself when it has none.
    int baseOf(int type) const
    {
        const SampleWorld::ItemType* record = world.findType(type);
        return record && record->baseType >= 0 ? record->baseType : type;
    }
    static bool westOfMillbrook(int x, int y) { return x >= 1000 && x <= 2900 && y >= 9000 && y <= 13000; }
    // Whether the NPC stands inside a box of the area of that number.
    bool inArea(const SampleNpcs::Npc& npc, int number) const
    {
        for (const SampleWorld::Area& area : world.areas)
            for (const SampleWorld::AreaBox& box : area.boxes)
                if (area.number == number && npc.x >= box.x0 && npc.x <= box.x1 && npc.y >= box.y0 && npc.y <= box.y1)
                    return true;
        return false;
    }
};

TEST_F(ConversationContent, TalkingObjectsStandNearTheStartWithTheirTriggersAndVariants)
{
    // Object kind, and whether its item runs triggers 2 and 3. The shrines of honesty, sacrifice and
    // compassion stand with the regional people west of Millbrook, the others near the start.
    const std::map<int, bool> kinds = {{60, true},  {59, true},  {51, true},   {68, true},  {313, true},
                                       {124, false}, {238, true}, {294, true}, {58, true}, {291, true}};
    const std::set<int> western = {294, 58, 291};
    std::set<int> found;
    std::set<int> gateVariants;
    for (const SampleWorld::PlacedItem& item : map->items) {
        const auto kind = kinds.find(baseOf(item.type));
        if (item.type < SampleNpcs::firstItemType || kind == kinds.end())
            continue;
        found.insert(kind->first);
        if (western.count(kind->first)) {
            EXPECT_TRUE(westOfMillbrook(item.x, item.y)) << item.type;
            EXPECT_GT(item.z, map->waterHeight) << item.type << " stands in the water";
        }
        else
            EXPECT_TRUE(nearTheStart(item.x, item.y)) << item.type;
        const auto property = std::find(item.properties.begin(), item.properties.end(),
                                        std::pair<int, std::int32_t>(TalkingObjectProperty, 1));
        EXPECT_NE(property, item.properties.end()) << item.type << " talks as an object";
        if (kind->first == 238)
            gateVariants.insert(static_cast<int>(item.flags >> 14 & 15));
        if (!kind->second)
            continue;
        EXPECT_NE(item.tag, 0) << item.type << ": an item without a tag runs no trigger";
        for (int trigger : {2, 3}) {
            const SampleWorld::TriggerScript* run = script(item.triggers[std::size_t(trigger)]);
            ASSERT_NE(run, nullptr) << item.type << " trigger " << trigger;
            // The valor shrine's trigger 2 goes on to start its cleansing.
            ASSERT_FALSE(run->commands.empty());
            EXPECT_EQ(run->commands[0][0], SetFlagCommand) << "a marker flag shows the script ran";
        }
    }
    EXPECT_EQ(found.size(), kinds.size());
    const auto records = recordsByNumber();
    for (int shrine : western) {
        ASSERT_TRUE(records.count(shrine)) << shrine;
        EXPECT_TRUE(records.at(shrine)->flags & NPCFlag::Template) << "the items share the record " << shrine;
        EXPECT_TRUE(westOfMillbrook(records.at(shrine)->x, records.at(shrine)->y)) << shrine;
    }
    EXPECT_EQ(gateVariants, (std::set<int>{0, 2, 5})) << "a password, the mantra of honor, the found things";
}

TEST_F(ConversationContent, PeopleTheConversationsNameHaveRecordsAndTheKindsTwoMembers)
{
    auto records = recordsByNumber();
    for (int number : {215, 60, 59, 51, 68, 313, 124, 238, 148, 79}) {
        ASSERT_TRUE(records.count(number)) << number;
        EXPECT_TRUE(nearTheStart(records[number]->x, records[number]->y)) << number;
    }
    // The twelve generic kinds: a shared record each and two members standing on dry ground.
    for (int kind : {303, 85, 277, 318, 302, 74, 78, 254, 253, 332, 66, 69}) {
        ASSERT_TRUE(records.count(kind)) << kind;
        EXPECT_TRUE(records[kind]->flags & NPCFlag::Template) << kind;
        int members = 0;
        for (const SampleWorld::PlacedItem& item : map->items) {
            if (item.type != kind)
                continue;
            ++members;
            EXPECT_TRUE(nearTheStart(item.x, item.y)) << kind;
            EXPECT_GT(item.z, map->waterHeight) << "a member of kind " << kind << " stands in the water";
        }
        EXPECT_EQ(members, 2) << "kind " << kind;
    }
    // The town guard's area holds the start of the village's talks.
    const auto area = std::find_if(world.areas.begin(), world.areas.end(),
                                   [](const SampleWorld::Area& a) { return a.number == 42; });
    ASSERT_NE(area, world.areas.end());
    EXPECT_EQ(area->map, 14);
    const SampleNpcs::Npc& vudizor = *records.at(148);
    EXPECT_TRUE(std::any_of(area->boxes.begin(), area->boxes.end(), [&](const SampleWorld::AreaBox& box) {
        return vudizor.x >= box.x0 && vudizor.x <= box.x1 && vudizor.y >= box.y0 && vudizor.y <= box.y1;
    }));
    EXPECT_NE(world.findType(5496), nullptr) << "the Crook of Humility";
    EXPECT_NE(world.findType(908), nullptr) << "gold";
}

// The people of Millbrook the scripts name stand west of the start on dry ground, Wilma and Tristan
// inside the brigands' camp (area 20) and the others outside it.
TEST_F(ConversationContent, MillbrookPeopleStandWestOfTheStartAndWilmaInTheCamp)
{
    const auto camp = std::find_if(world.areas.begin(), world.areas.end(),
                                   [](const SampleWorld::Area& a) { return a.number == 20; });
    ASSERT_NE(camp, world.areas.end());
    EXPECT_EQ(camp->map, 14);
    const auto inCamp = [&](const SampleNpcs::Npc& npc) {
        return std::any_of(camp->boxes.begin(), camp->boxes.end(), [&](const SampleWorld::AreaBox& box) {
            return npc.x >= box.x0 && npc.x <= box.x1 && npc.y >= box.y0 && npc.y <= box.y1;
        });
    };
    const std::set<int> millbrook = {84, 109, 129, 174, 246, 268, 269, 270, 272};
    std::set<int> found;
    for (const SampleNpcs::Npc& npc : world.npcs) {
        if (!millbrook.count(npc.number))
            continue;
        found.insert(npc.number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(npc.x >= 3000 && npc.x <= 4200 && npc.y >= 9000 && npc.y <= 11500) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_EQ(inCamp(npc), npc.number == 109 || npc.number == 268) << npc.name;
    }
    EXPECT_EQ(found, millbrook);
}

// The people of Vezereve and the Rozavud stand west of Millbrook on dry ground, the townswoman a
// kind with two members there.
TEST_F(ConversationContent, VezereveAndTheRozavudStandWestOfMillbrookOnDryGround)
{
    const auto records = recordsByNumber();
    const int people[] = {281, 279, 95, 275, 71, 147, 72, 280, 290, 273, 292, 282, 240, 20, 146, 96, 65, 93, 276, 278};
    for (int number : people) {
        ASSERT_TRUE(records.count(number)) << number;
        const SampleNpcs::Npc& npc = *records.at(number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(westOfMillbrook(npc.x, npc.y)) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_FALSE(npc.flags & NPCFlag::Template) << npc.name;
    }
    // The townswoman is a kind: a shared record and two members there.
    ASSERT_TRUE(records.count(162));
    EXPECT_TRUE(records.at(162)->flags & NPCFlag::Template);
    int members = 0;
    for (const SampleWorld::PlacedItem& item : map->items) {
        if (item.type != 162)
            continue;
        ++members;
        EXPECT_TRUE(westOfMillbrook(item.x, item.y));
        EXPECT_GT(item.z, map->waterHeight);
    }
    EXPECT_EQ(members, 2);
}

// The items the regional talks move are types; merchant lists 179 and 199 are books of listed goods.
TEST_F(ConversationContent, TheItemsTheTalksMoveAreTypesAndTheMerchantListsListThem)
{
    const auto records = recordsByNumber();
    for (int type : {908, 3130, 4934, 4935, 4936, 4937, 4938, 5347, 5354})
        EXPECT_NE(world.findType(type), nullptr) << type;
    EXPECT_EQ(records.at(290)->carried.size(), 1u) << "Batista holds the writ";
    EXPECT_EQ(records.at(290)->carried.front().type, 4938);

    expectMerchantListsOfTypes(world, {179, 199}, 3);
}

// The register's markers: each names a script that first sets flag 508 to the marker's value, on
// the trigger of the NPC's body it names; the values differ.
TEST_F(ConversationContent, EachFiredTriggerSetsTheMarkerFlagToItsOwnValue)
{
    const auto records = recordsByNumber();
    std::ifstream in(STORY_FLAGS_SOURCE);
    const jsonsource::Json markers = jsonsource::Json::parse(in).at("markers");
    const int flag = markers.at("flag").get<int>();
    ASSERT_EQ(flag, 508);
    std::set<int> values;
    std::set<std::pair<int, int>> fired;
    for (const jsonsource::Json& marker : markers.at("values")) {
        const int value = marker.at("value").get<int>();
        const int id = marker.at("script").get<int>();
        const int npc = marker.at("npc").get<int>();
        const int trigger = marker.at("trigger").get<int>();
        SCOPED_TRACE(testing::Message() << "script " << id);
        EXPECT_TRUE(values.insert(value).second) << "value " << value << " twice";
        EXPECT_TRUE(value >= 1 && value <= 127);
        EXPECT_TRUE(fired.insert({npc, trigger}).second);
        const SampleWorld::TriggerScript* marking = script(id);
        ASSERT_NE(marking, nullptr);
        ASSERT_FALSE(marking->commands.empty());
        EXPECT_EQ(marking->commands.front(), (std::array<int, 4>{SetFlagCommand, 0, 0, flag | value << 9}))
            << "the marker comes first; what follows brings the story back";
        ASSERT_TRUE(records.count(npc)) << "NPC " << npc;
        ASSERT_TRUE(trigger >= 0 && trigger <= 3);
        EXPECT_EQ(records.at(npc)->triggers[static_cast<std::size_t>(trigger)], id) << records.at(npc)->name;
    }
    // The triggers the talks of these people fire.
    const std::set<std::pair<int, int>> talksFire = {
        {268, 1}, {269, 1}, {269, 2}, {269, 3}, {272, 1}, {84, 1},  {246, 1}, {290, 1}, {290, 2}, {273, 1}, {344, 1},
        {344, 3}, {189, 2},
        {273, 2}, {273, 3}, {292, 2}, {282, 1}, {282, 2}, {240, 1}, {240, 2}, {65, 1},  {278, 2}, {278, 3},
        {1, 1},   {1, 2},   {1, 3},   {27, 1},  {216, 1},
        {7, 1},   {7, 2},   {62, 1},  {26, 1},  {23, 1}};
    EXPECT_EQ(fired, talksFire);
}

// Thornwick's bowyer and grocer stand together west of the village; the bowyer carries gold, so
// the training's fee goes onto his stack instead of vanishing.
TEST_F(ConversationContent, VuvedorCarriesGoldBesideJames)
{
    auto records = recordsByNumber();
    ASSERT_TRUE(records.count(231) && records.count(228));
    const SampleNpcs::Npc& vuvedor = *records[231];
    EXPECT_TRUE(std::any_of(vuvedor.carried.begin(), vuvedor.carried.end(),
                            [](const SampleNpcs::Carried& item) { return item.type == 908; }));
    EXPECT_EQ(records[228]->map, vuvedor.map);
    EXPECT_LT(std::hypot(records[228]->x - vuvedor.x, records[228]->y - vuvedor.y), 600.0);
}

// Thornwick's people stand in the town round the start on dry ground, each a person of its own;
// Cleo stands in her cell (area 45), so her prison talk runs. The items their talks move are types.
TEST_F(ConversationContent, ThornwickPeopleStandInTownAndCleoInHerCell)
{
    const auto records = recordsByNumber();
    for (int number : {233, 172, 173, 228, 231, 221, 139, 241, 232, 230, 181, 229, 188}) {
        ASSERT_TRUE(records.count(number)) << number;
        const SampleNpcs::Npc& npc = *records.at(number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(npc.x >= 2800 && npc.x <= 4200 && npc.y >= 11500 && npc.y <= 13100) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_FALSE(npc.flags & NPCFlag::Template) << npc.name;
    }
    ASSERT_TRUE(records.count(236));
    const SampleNpcs::Npc& cleo = *records.at(236);
    const auto cell = std::find_if(world.areas.begin(), world.areas.end(),
                                   [](const SampleWorld::Area& a) { return a.number == 45; });
    ASSERT_NE(cell, world.areas.end());
    EXPECT_EQ(cell->map, cleo.map);
    EXPECT_TRUE(std::any_of(cell->boxes.begin(), cell->boxes.end(), [&](const SampleWorld::AreaBox& box) {
        return cleo.x >= box.x0 && cleo.x <= box.x1 && cleo.y >= box.y0 && cleo.y <= box.y1;
    }));
    EXPECT_GT(cleo.z, map->waterHeight);
    for (int type : {5521, 5450, 5508})
        EXPECT_NE(world.findType(type), nullptr) << type;
}

// The triggers the Thornwick and gargoyle-city talks fire are scripts that set marker flag 488, a
// value of its own each: (NPC, trigger code) pairs and no value twice.
TEST_F(ConversationContent, ThornwickAndGargoyleTriggersSetTheirOwnMarkerValues)
{
    constexpr int Marker = 488;
    const std::vector<std::pair<int, int>> fired = {{231, 1}, {233, 1}, {233, 3}, {172, 2}, {172, 3}, {173, 1},
                                                    {5, 3},   {21, 1},  {21, 2},  {10, 1},  {128, 1}};
    std::set<int> values;
    for (const auto& [number, code] : fired) {
        SCOPED_TRACE(testing::Message() << "NPC " << number << " code " << code);
        const int wanted = number;
        const auto npc = std::find_if(world.npcs.begin(), world.npcs.end(),
                                      [&](const SampleNpcs::Npc& n) { return n.number == wanted; });
        ASSERT_NE(npc, world.npcs.end());
        const int id = npc->triggers[static_cast<std::size_t>(code)];
        const auto script = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                         [&](const SampleWorld::TriggerScript& t) { return t.id == id; });
        ASSERT_NE(script, world.triggerScripts.end()) << id;
        ASSERT_EQ(script->commands.size(), 1u);
        const std::array<int, 4>& set = script->commands[0];
        EXPECT_EQ(set[0], 13);
        EXPECT_EQ(set[3] & 511, Marker);
        EXPECT_TRUE(values.insert(set[3] >> 9).second) << "value " << (set[3] >> 9) << " twice";
    }
}

// The gargoyle city's people stand south-west of Thornwick on dry ground, Valkadesh in his home
// (area 22) and the Nameless one in his cell (area 39), nobody in Cleo's box (area 45). The guard,
// the common gargoyle and Thornwick's woman and man are kinds: a shared record each and two members
// on dry ground, in the city or in the village. Thaddol holds the cube his statue talk takes from
// him, the three ritual bones lie by Yastar, and Grond's lists name goods.
TEST_F(ConversationContent, GargoyleCityPeopleKindsAndItemsStandSouthWestOfThornwick)
{
    const auto records = recordsByNumber();
    const auto inCity = [](int x, int y) { return x >= 1000 && x <= 2400 && y >= 13000 && y <= 15000; };
    const auto inVillage = [](int x, int y) { return x >= 3000 && x <= 4100 && y >= 11500 && y <= 13000; };
    for (int number : {5, 21, 10, 128, 190, 213, 131, 217, 61, 330}) {
        ASSERT_TRUE(records.count(number)) << number;
        const SampleNpcs::Npc& npc = *records.at(number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(inCity(npc.x, npc.y)) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_EQ(inArea(npc, 22), number == 5) << npc.name;
        EXPECT_EQ(inArea(npc, 39), number == 21) << npc.name;
        EXPECT_FALSE(inArea(npc, 45)) << npc.name;
    }
    for (const auto& [kind, city] : std::map<int, bool>{{61, true}, {330, true}, {163, false}, {164, false}}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        ASSERT_TRUE(records.count(kind));
        EXPECT_TRUE(records.at(kind)->flags & NPCFlag::Template);
        EXPECT_NE(world.findType(kind), nullptr) << "the members' bodies copy the kind's type";
        int members = 0;
        for (const SampleWorld::PlacedItem& item : map->items) {
            if (item.type != kind)
                continue;
            ++members;
            EXPECT_TRUE(city ? inCity(item.x, item.y) : inVillage(item.x, item.y)) << item.x << ", " << item.y;
            EXPECT_GT(item.z, map->waterHeight);
        }
        EXPECT_EQ(members, 2);
    }

    for (int type : {5498, 5501, 2653, 2195, 2197, 2198})
        EXPECT_NE(world.findType(type), nullptr) << type;
    const std::vector<SampleNpcs::Carried>& thaddol = records.at(10)->carried;
    EXPECT_TRUE(std::any_of(thaddol.begin(), thaddol.end(),
                            [](const SampleNpcs::Carried& item) { return item.type == 5498; }));
    std::set<int> boneTags;
    const SampleNpcs::Npc& yastar = *records.at(128);
    for (const SampleWorld::PlacedItem& item : map->items) {
        if (item.type != 2653)
            continue;
        boneTags.insert(item.tag);
        EXPECT_LE(std::hypot(item.x - yastar.x, item.y - yastar.y), 400.0) << "tag " << item.tag;
        EXPECT_GT(item.z, map->waterHeight);
    }
    EXPECT_EQ(boneTags, (std::set<int>{8, 9, 10}));
    expectMerchantListsOfTypes(world, {224, 347}, 3);
}

// The Ravuvor table's people and the roads' stand south of the village; Sergio in his shop (area 35),
// Lindonia and Durir outside the grave (36) and the gathering place (34). Each trigger script their
// talks fire sets marker flag 507 to its own value, as the markers list names it. The chalices and
// the statue the quest speaks of lie among them.
TEST_F(ConversationContent, RavuvorPeopleStandSouthWithTheirTriggerMarkers)
{
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    for (int n : {90, 243, 29, 311, 310, 122, 112, 31, 70, 312, 308, 89, 225, 309, 211, 218, 321, 322, 159, 151, 324,
                  325, 127, 331}) {
        ASSERT_TRUE(records.count(n)) << n;
        const SampleNpcs::Npc& npc = *records[n];
        EXPECT_EQ(npc.map, 14) << n;
        EXPECT_TRUE(npc.x >= 5500 && npc.x <= 8000 && npc.y >= 13600 && npc.y <= 15200) << n;
    }
    EXPECT_TRUE(inArea(*records[225], 35));
    EXPECT_FALSE(inArea(*records[310], 36));
    EXPECT_FALSE(inArea(*records[243], 34));

    std::ifstream in(SAMPLE_WORLD_SOURCE);
    const jsonsource::Json source = jsonsource::Json::parse(in);
    const jsonsource::Json& markers = source.at("ravuvorMarkers");
    const int flag = markers.at("flag").get<int>();
    std::set<int> values;
    std::set<int> fired;
    for (const auto& [n, npc] : records)
        for (int id : npc->triggers)
            fired.insert(id);
    for (const auto& [id, value] : markers.at("values").items()) {
        const SampleWorld::TriggerScript* s = script(std::stoi(id));
        ASSERT_NE(s, nullptr) << id;
        EXPECT_TRUE(values.insert(value.get<int>()).second) << "value " << value.get<int>() << " twice";
        const std::array<int, 4> setMarker = {SetFlagCommand, 0, 0, flag | value.get<int>() << 9};
        EXPECT_NE(std::find(s->commands.begin(), s->commands.end(), setMarker), s->commands.end()) << id;
        EXPECT_TRUE(fired.count(std::stoi(id))) << "script " << id << " is no body's trigger";
    }
    EXPECT_EQ(values.size(), 9u);

    // The chalices: the Chalice of Honor lies with two plain chalices to choose one from, and the
    // statue at whose foot a chalice is set stands by Vidos, all on dry ground. Each has a look of
    // its own in the art, the chalices an inventory picture and a weight to carry.
    std::ifstream artIn(SAMPLE_ART_SOURCE);
    const jsonsource::Json art = jsonsource::Json::parse(artIn);
    std::set<int> looks;
    for (const jsonsource::Json& look : art.at("appearances"))
        looks.insert(look.at("id").get<int>());
    constexpr int ChaliceOfHonor = 5811, PlainChalice = 5812, Statue = 5813;
    std::map<int, std::vector<const SampleWorld::PlacedItem*>> lying;
    for (const SampleWorld::PlacedItem& item : map->items)
        lying[item.type].push_back(&item);
    std::set<int> ownLooks;
    for (const auto& [type, count] : std::map<int, std::size_t>{{ChaliceOfHonor, 1}, {PlainChalice, 2}, {Statue, 1}}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const SampleWorld::ItemType* record = world.findType(type);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(looks.count(record->appearance) && ownLooks.insert(record->appearance).second);
        if (type != Statue) {
            EXPECT_TRUE(record->gumpShape == 7118 && record->weight > 0 && record->weight < 255);
        }
        ASSERT_EQ(lying[type].size(), count);
        for (const SampleWorld::PlacedItem* item : lying[type])
            EXPECT_TRUE(item->x >= 5500 && item->x <= 8000 && item->y >= 13600 && item->y <= 15200 &&
                        item->z > map->waterHeight);
    }
    const SampleWorld::PlacedItem& honor = *lying[ChaliceOfHonor][0];
    for (const SampleWorld::PlacedItem* plain : lying[PlainChalice])
        EXPECT_LE(std::hypot(plain->x - honor.x, plain->y - honor.y), 100.0) << "one room to choose from";
    const SampleWorld::PlacedItem& statue = *lying[Statue][0];
    EXPECT_TRUE(statue.solid);
    EXPECT_LE(std::hypot(statue.x - records[321]->x, statue.y - records[321]->y), 300.0) << "by Vidos";
}

// The opening's and the companions' people stand north of the start on dry ground, the ghosts
// Durir's ghost looks for inside area 34 and Durir outside it; the items their talks test for, the
// spirit's ritual spot, the voice's stone and the Sentinel's palm are there. Each script of the
// marker list sets flag 509 to its own value and is held by the listed character's body at the
// listed trigger.
TEST_F(ConversationContent, TheOpeningsPeopleItemsAndMarkerScriptsStandNorthOfTheStart)
{
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    const auto area34 = std::find_if(world.areas.begin(), world.areas.end(),
                                     [](const SampleWorld::Area& a) { return a.number == 34; });
    ASSERT_NE(area34, world.areas.end());
    const auto inArea34 = [&](const SampleNpcs::Npc& npc) {
        return npc.map == area34->map &&
               std::any_of(area34->boxes.begin(), area34->boxes.end(), [&](const SampleWorld::AreaBox& box) {
                   return npc.x >= box.x0 && npc.x <= box.x1 && npc.y >= box.y0 && npc.y <= box.y1;
               });
    };
    // Duzaruz (6) and Zirezuv (126) stand by the ritual circle, Dureviriri (161) by Zuriv's ship.
    for (int number : {98, 160, 36, 237, 307, 80, 178, 53, 153, 334, 177, 52, 244, 239, 179, 77, 75, 235, 316}) {
        ASSERT_TRUE(records.count(number)) << number;
        const SampleNpcs::Npc& npc = *records[number];
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(npc.x >= 5000 && npc.x <= 7000 && npc.y >= 6500 && npc.y <= 9000) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_EQ(inArea34(npc), number == 178 || number == 153 || number == 177) << npc.name;
    }
    const auto placed = [&](int type, int tag) {
        return std::any_of(map->items.begin(), map->items.end(),
                           [&](const SampleWorld::PlacedItem& item) { return item.type == type && item.tag == tag; });
    };
    for (int type : {1678, 1646, 3128, 4887, 5518})
        EXPECT_TRUE(placed(type, 0)) << type;
    EXPECT_TRUE(placed(1134, 54046)) << "the spirit's ritual spot";
    EXPECT_TRUE(placed(2652, 2652)) << "the voice's stone";
    EXPECT_TRUE(placed(2655, 2655)) << "the Sentinel's palm";

    std::string text, error;
    ASSERT_TRUE(jsonsource::readSource(OPENING_MARKERS_SOURCE, text, error)) << error;
    const jsonsource::Json list = jsonsource::Json::parse(text);
    const int flag = list.at("flag").get<int>();
    std::set<int> values;
    for (const jsonsource::Json& marker : list.at("markers")) {
        const int id = marker.at("script").get<int>(), value = marker.at("value").get<int>();
        SCOPED_TRACE("script " + std::to_string(id));
        EXPECT_TRUE(value >= 1 && value <= 127 && values.insert(value).second) << "its own value";
        const SampleWorld::TriggerScript* run = script(id);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->commands, (std::vector<std::array<int, 4>>{{SetFlagCommand, 0, 0, flag | value << 9}}));
        const int npc = marker.at("npc").get<int>();
        ASSERT_TRUE(records.count(npc));
        EXPECT_EQ(records[npc]->triggers.at(marker.at("trigger").get<std::size_t>()), id);
    }
    EXPECT_EQ(values.size(), 8u);
}

// Talks the player's own talk never opens are started by scripts on items near the talker: each
// script is one talk command (action 48) naming the talker and its entry state, an item on map 14
// holds it at trigger 0 (its use), and the talker stands within the trigger's default reach of it.
// The counsellor's bells name the talking objects' record: the bell used speaks his lines.
TEST_F(ConversationContent, ScriptedTalksAreBoundToItemsWithinReachOfTheirTalkers)
{
    constexpr int TalkCommand = 48, TriggerReach = 1280;
    struct Case {
        int script, holder, talker, entry;
    };
    const Case cases[] = {
        {96, 2641, 98, 101},  // the seer's post: her welcome
        {198, 2652, 239, 104}, // the voice's stone: his due talk
        {199, 2655, 237, 100}, // the Sentinel's palm: the blessing
        {250, 2664, 215, 99},  // a counsel bell: the counsellor's wake-up speech
        {251, 2664, 215, 194}, // a counsel bell: a taunt the counsellor carries
        {671, 6921, 215, 158}, // counsel bells of their own: praise or silence,
        {672, 6922, 215, 193}, // a reproach and a taunt,
        {673, 6923, 215, 188}, // the two-handed lesson,
        {674, 6924, 215, 189}, // spell 44,
        {675, 6925, 215, 190}, // spell 45,
        {676, 6926, 215, 153}, // and the check by the door
        {252, 2665, 160, 108}, // the Usurper's mirror: the cleansed columns, then his attack
        {253, 2665, 160, 118}, // the Usurper's mirror: the one land, then his attack
        {254, 2666, 307, 99},  // the skull: its spirit's demand
        {255, 2667, 179, 100}, // the cell lever: Leiro in her cell
        {256, 2668, 179, 102}, // a banner: Leiro's lair
        {257, 2668, 77, 2},    // a banner: Nismat's approach taunt
        {258, 2668, 75, 2},    // a banner: Eve's challenge
        {259, 2668, 235, 2},   // a banner: Colando's approach line
        {270, 2668, 316, 2},   // a banner: Agmar's approach line
        {271, 2667, 179, 101}, // a second cell lever: Leiro in her cell again
        {272, 2665, 160, 109}, // the Usurper's mirror: the moons put off, then his attack
        {273, 2665, 160, 116}, // the Usurper's mirror: Dureviriri sent away, then the lesson
        {274, 2669, 307, 100}, // grave mounds: the restless spirit's verdict on each grave
        {275, 2669, 307, 101},
        {276, 2669, 307, 102},
        {277, 2669, 307, 103},
        {278, 2669, 307, 104},
    };
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    for (const Case& c : cases) {
        SCOPED_TRACE("script " + std::to_string(c.script));
        const SampleWorld::TriggerScript* run = script(c.script);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->commands, (std::vector<std::array<int, 4>>{{TalkCommand, 0, c.talker, c.entry}}));
        const auto holder = std::find_if(map->items.begin(), map->items.end(), [&](const SampleWorld::PlacedItem& item) {
            return item.type == c.holder && item.triggers[0] == c.script;
        });
        ASSERT_NE(holder, map->items.end()) << "no item of type " << c.holder << " holds it at trigger 0";
        // The narrator's talk: the holder itself speaks as the talking objects' record.
        if (c.talker == TalkingObjectRecord)
            continue;
        ASSERT_TRUE(records.count(c.talker));
        EXPECT_EQ(records[c.talker]->map, 14);
        const int x = records[c.talker]->x, y = records[c.talker]->y;
        EXPECT_LE(std::hypot(x - holder->x, y - holder->y), TriggerReach);
    }
}

TEST_F(ConversationContent, LinesAreTextsKeyedBySpeakerAndAFewAreVoiced)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::set<std::string> speakers;
    for (const SampleTexts::Text& text : texts.texts)
        if (const auto colon = text.key.find(" : "); colon != std::string::npos)
            speakers.insert(text.key.substr(0, colon));
    for (const char* name : {"Peasant Woman", "Girl", "Vudizor", "Avatar", "UI", "Shrine of Humility",
                             "Circle Stones", "Gate Questioner", "Peasant Man", "Boy", "Town Guard",
                             "Gaol Guard", "Miner", "Cult Member", "Scaleguard", "Ugh", "Hayley", "Wilma",
                             "Tristan", "Bella", "Peg Leg Joe", "Batista", "Tydus", "Duncan", "Seline",
                             "Shrine of Honesty", "Shrine of Sacrifice", "Shrine of Compassion"})
        EXPECT_TRUE(speakers.count(name)) << name;
    // A line's key names its speaker's record, as the game makes the key from the record's name.
    std::set<std::string> names = {"Avatar", "UI"};
    for (const SampleNpcs::Npc& npc : world.npcs)
        names.insert(npc.name);
    for (const std::string& speaker : speakers)
        EXPECT_TRUE(names.count(speaker)) << speaker << " is no record's name";

    // A speech sample is the voice of the text entry of its number (translation n is entry n - 1).
    std::ifstream in(SAMPLE_SOUNDS_SOURCE);
    const jsonsource::Json sounds = jsonsource::Json::parse(in);
    int voicedLines = 0;
    for (const jsonsource::Json& sample : sounds.at("speech")) {
        const int number = sample.at("number").get<int>();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, static_cast<int>(texts.texts.size())) << "speech " << number << " voices no text";
        voicedLines += texts.texts[std::size_t(number - 1)].key.find(" : ") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(voicedLines, 3);
}

// The talks a trigger script starts for an item of the tag: every action 48 of a plain script; in a
// script that first picks a label by the tag (condition 47), those under the picked label.
std::set<std::pair<int, int>> talksStartedBy(const SampleWorld::TriggerScript& script, int tag)
{
    constexpr int TalkCommand = 48, PickByTag = 47, Label = 22, Jump = 23;
    std::set<std::pair<int, int>> talks;
    std::size_t at = 0;
    const auto& commands = script.commands;
    for (; at < commands.size() && commands[at][0] == PickByTag; ++at) {
        if ((commands[at][3] >> 8) != tag || (commands[at][3] & 7) != 0)
            continue;
        const int label = commands[at][3] >> 5 & 7;
        const auto found = std::find(commands.begin(), commands.end(), std::array<int, 4>{Label, 0, 0, label});
        at = static_cast<std::size_t>(found - commands.begin()) + 1;
        break;
    }
    for (; at < commands.size() && commands[at][0] != Jump; ++at)
        if (commands[at][0] == TalkCommand)
            talks.insert({commands[at][2], commands[at][3]});
    return talks;
}

// The talks the world starts: for each NPC and entry state a placed item within a trigger's reach
// of the NPC runs a script that starts the talk there (action 48); Barny's entry 2 comes from his
// approach radius.
TEST_F(ConversationContent, WorldStartedEntriesAreBoundToTriggers)
{
    constexpr float TriggerReach = 1280.0f;
    const auto records = recordsByNumber();
    const std::map<int, std::vector<int>> entries = {
        {269, {100, 101, 102, 103, 104, 105}}, {268, {100}}, {84, {100}}, {129, {100}}, {270, {100}},
        {272, {100}}, {246, {100}}, {72, {100}}, {95, {7}}, {290, {100}}, {273, {16, 41, 100}},
        {292, {6, 7, 100, 101}}, {282, {100}}, {240, {16, 35, 36, 100, 101}}, {278, {100, 101, 102, 103}}, {65, {100}},
        {20, {100}}, {96, {100, 101, 102, 103, 104, 105, 106}}, {344, {101, 102, 103, 104}}, {345, {101}},
        {346, {100}}, {342, {100}}, {233, {108, 120, 122}}};
    for (const auto& [npc, states] : entries) {
        ASSERT_TRUE(records.count(npc)) << npc;
        const SampleNpcs::Npc& record = *records.at(npc);
        std::set<int> started;
        for (const SampleWorld::PlacedItem& item : map->items) {
            if (std::hypot(float(item.x - record.x), float(item.y - record.y)) > TriggerReach)
                continue;
            for (int id : item.triggers)
                if (const SampleWorld::TriggerScript* run = id ? script(id) : nullptr)
                    for (const auto& [who, entry] : talksStartedBy(*run, item.tag))
                        if (who == npc)
                            started.insert(entry);
        }
        EXPECT_EQ(started, std::set<int>(states.begin(), states.end())) << record.name;
    }
    EXPECT_GT(records.at(129)->nearTrigger, 0) << "Barny's entry 2";
}

} // namespace
