// Round-trip cases of the activities: a character given each master activity type as its schedule
// would give it, with the leaf activity the master starts.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "npc/NPCActivityManager.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace roundtrip {

namespace {

// A humanoid character given the activity type without an end, as a script starts it.
StateCase given(int activityType)
{
    return {"activity type " + std::to_string(activityType), [activityType](CaseWorld& w) {
                const int npc = w.npc(0, 0);
                if (npc >= 0 && npcActivityManager)
                    npcActivityManager->startActivity(npc, activityType, 0, 0);
            }};
}

} // namespace

std::vector<ClassCases> activityCases()
{
    // procType: the activity type whose master is it or starts it.
    const std::pair<int, int> reached[] = {
        {31, 1},   {30, 2},   {28, 3},   {24, 4},   {29, 5},   {75, 13},  {36, 16},  {27, 17},  {78, 18},
        {32, 20},  {34, 23},  {99, 24}, {159, 28}, {160, 29}, {179, 30}, {180, 31}, {188, 32},
        {187, 33}, {189, 34}, {190, 35}, {196, 36}, {198, 37},
    };
    std::vector<ClassCases> cases;
    for (const auto& [procType, activityType] : reached)
        cases.push_back({procType, {given(activityType)}});
    // Leaves their masters do not start before the save in this world: the patrol path, anvil,
    // altar, beggee, wall, book, item, chair, bed or markers they go to are not in it.
    for (const auto& [procType, what] : std::initializer_list<std::pair<int, const char*>>{
             {25, "a patrol path"}, {37, "an anvil"}, {51, "a place to pray"}, {52, "a character to beg from"},
             {77, "a wall"}, {79, "a book"}, {158, "an item to touch, get or put"}, {182, "a chair"},
             {191, "a bed"}, {193, "a patrol path"}, {100, "gesture lasting past the three frames"},
             {161, "face to turn to"}, {157, "item to touch, get or put"}})
        cases.push_back({procType, {}, std::string("not reached: its master does not start it before the save in "
                                                   "the table's world, which has no ") + what + " for it"});
    // The leaves their masters start before the save.
    for (const auto& [procType, activityType] :
         {std::pair{33, 23}, {23, 2}, {22, 3}, {26, 5}, {162, 29}, {181, 30}, {76, 33}, {192, 34}})
        cases.push_back({procType, {given(activityType)}});
    // The path request of the loiterer's walk.
    cases.push_back({1, {given(2)}});
    return cases;
}

} // namespace roundtrip
