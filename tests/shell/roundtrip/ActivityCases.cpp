// Round-trip cases of the activities: a character given each master activity type as its schedule
// would give it, with the leaf activity the master starts, among the things of the world the leaf
// goes to (a chair, a bed, an anvil, a book, tagged markers and shrines, a second character).

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "npc/ActivityBase.h"
#include "npc/ActivityFurniture.h"
#include "npc/ActivityWalkers.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "world/Item.h"
#include "core/ProcessTable.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace roundtrip {

namespace {

// The tag of the things a case's leaf looks for.
constexpr std::uint16_t CaseTag = 77;
constexpr std::uint16_t PatrolMarkerType = 1134;
// One of the types a reader takes for a book.
constexpr std::uint16_t ReadBookType = 826;

// A humanoid character given the activity type without an end, as a script starts it, with the
// argument its leaf reads (a tag).
StateCase given(int activityType, int arg = 0)
{
    return {"activity type " + std::to_string(activityType), [activityType, arg](CaseWorld& w) {
                const int npc = w.npc(0, 0);
                if (npc >= 0 && npcActivityManager)
                    npcActivityManager->startActivity(npc, activityType, 0, arg);
            }};
}

// The leaf of the class running for one of the case's characters, or null.
ActivityBase* leafOf(const CaseWorld& w, int procType)
{
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (p->getProcType() == procType && !p->hasFlag(Process::FlagTerminated))
            if (auto* leaf = dynamic_cast<ActivityBase*>(p);
                leaf && std::ranges::find(w.npcs(), leaf->npcIndex()) != w.npcs().end())
                return leaf;
    return nullptr;
}

// The activity given among the things the furnish step places beside the character once a frame
// has shown it (a leaf looks for its things from the character's body), saved once the leaf runs
// (from the first frame on with early, for a leaf that lasts a few frames only) and, with ready,
// once it is in the state ready sees.
StateCase among(std::string state, int procType, int activityType, int arg,
                std::function<void(CaseWorld&, Item*)> furnish, bool early = false,
                std::function<bool(ActivityBase&)> ready = {})
{
    auto given = std::make_shared<bool>(false);
    return {std::move(state),
            [given](CaseWorld& w) {
                *given = false;
                w.npc(0, 0);
            },
            [=](CaseWorld& w) {
                const int npc = w.npcs().front();
                if (!*given) {
                    Item* body = npcData ? npcData->liveItem(npc) : nullptr;
                    if (!body || !(body->flags() & Item::flagShown) || !npcActivityManager)
                        return false;
                    furnish(w, body);
                    npcActivityManager->startActivity(npc, activityType, 0, arg);
                    *given = true;
                }
                ActivityBase* leaf = leafOf(w, procType);
                return leaf && (!ready || ready(*leaf));
            },
            early};
}

// A thing of the type standing dx beside the character (with the item flags its place in the world
// gives it).
std::function<void(CaseWorld&, Item*)> placed(std::uint16_t type, int dx = 100, std::uint32_t flags = 0)
{
    return [type, dx, flags](CaseWorld& w, Item* body) { w.placeBeside(type, body, dx, flags); };
}

bool seated(ActivityBase& leaf)
{
    auto* seat = dynamic_cast<ActivitySitInChair*>(&leaf);
    return seat && seat->seated();
}

// The same tagged with the case's tag.
std::function<void(CaseWorld&, Item*)> tagged(std::uint16_t type, int dx = 150)
{
    return [type, dx](CaseWorld& w, Item* body) {
        if (Item* item = w.placeBeside(type, body, dx))
            item->setTag(CaseTag);
    };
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
    // The leaves their masters start before the save.
    for (const auto& [procType, activityType] :
         {std::pair{33, 23}, {23, 2}, {22, 3}, {26, 5}, {162, 29}, {181, 30}, {76, 33}, {192, 34}})
        cases.push_back({procType, {given(activityType)}});
    // The path request of the loiterer's walk.
    cases.push_back({1, {given(2)}});

    // The leaves that go to a thing of the world.
    cases.push_back({25, {among("patrolling", 25, 4, CaseTag, tagged(PatrolMarkerType, 300))}});
    cases.push_back({193, {among("patrolling", 193, 35, CaseTag, tagged(PatrolMarkerType, 300))}});
    cases.push_back({51, {among("praying", 51, 20, CaseTag, tagged(PlainType), true)}});
    cases.push_back({52, {among("begging", 52, 17, 0, [](CaseWorld& w, Item*) { w.npc(0, 0, 150, 0); })}});
    cases.push_back({100, {among("gesturing", 100, 24, 0, [](CaseWorld&, Item*) {}, true)}});
    const auto chair = placed(ActivitySitInChair::chairType);
    const auto bed = placed(ActivitySleepInBed::bedType);
    cases.push_back({ActivitySitInChair::type,
                     {among("walking to the chair", ActivitySitInChair::type, 31, 0, chair),
                      among("seated", ActivitySitInChair::type, 31, 0, chair, false, seated)}});
    cases.push_back({ActivitySleepInBed::type,
                     {among("walking to the bed", ActivitySleepInBed::type, 32, 0, bed),
                      among("lying in the bed", ActivitySleepInBed::type, 32, 0, bed, false, seated)}});
    cases.push_back({ActivityHammerAtAnvil::type,
                     {among("hammering", ActivityHammerAtAnvil::type, 16, 0, placed(ActivityHammerAtAnvil::anvilType, 150))}});
    cases.push_back({158, {among("touching", 158, 25, CaseTag, tagged(PlainType), true)}});
    cases.push_back({161, {among("turning to face", 161, 28, CaseTag, tagged(PlainType), true)}});
    // The shopkeeper reads a book near her (one that stands solid, as on a shelf) after a loiter of 5
    // to 15 seconds.
    StateCase reading =
        among("taking up a book", ActivityReadBook::type, 18, 0, placed(ReadBookType, 150, Item::flagSolid));
    reading.reachFrames = 15'000 / 33 + 60;
    cases.push_back({ActivityReadBook::type, {reading}});
    // The humanoid loiterer picks these leaves at random among its leaves of 5 to 30 seconds; each
    // looks for its marker within 100 units of the height of its body's centre.
    for (const int procType : {ActivityLeanOnWall::type, ActivityWalkToMarker::type})
        cases.push_back({procType,
                         {},
                         "open, not reached here: the humanoid loiterer of the table's world picks this leaf within "
                         "100 s, but finds no marker placed beside it: on the ground there it lies more than the 100 "
                         "units the search allows below the body's centre, so the leaf ends in the frame it starts"});
    cases.push_back({157, {}, "not reached within the table's frames: the one-shot master ends in the frame its leaf "
                              "(whose case carries it) starts"});
    return cases;
}

} // namespace roundtrip
