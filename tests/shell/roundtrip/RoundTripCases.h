#pragma once
// The round-trip table's cases: for each process class the factory makes and each combatant class,
// the states a case brings one of the class into through the class's own operations or the game's,
// or the reason no case can.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"
#include "world/UsecodeArgs.h"

class Item;
class MapItemStore;

namespace roundtrip {

// An item type without usecode of its own, for the items the cases give their processes.
inline constexpr std::uint16_t PlainType = 700;

// The patch of the sample world one case has to itself, and the items it placed there, which the
// table watches across the round trip.
class CaseWorld {
public:
    CaseWorld(MapItemStore& store, Item* avatar, const WorldPoint& spot) : store_(store), avatar_(avatar), spot_(spot) {}

    // An item of the type placed dx, dy from the case's spot.
    Item* place(std::uint16_t type, int dx = 0, int dy = 0, std::uint32_t flags = 0);
    // An item of the type placed dx east of another, at its height.
    Item* placeBeside(std::uint16_t type, Item* other, int dx, std::uint32_t flags = 0);
    Item* avatar() const { return avatar_; }
    WorldPoint spot() const { return spot_; }
    WorldPoint at(int dx, int dy, int dz = 0) const
    {
        return {spot_.x + dx, spot_.y + dy, static_cast<std::int16_t>(spot_.z + dz)};
    }
    // The arguments usecode passes to a handler of the item.
    static UsecodeArgs on(Item* item, Item* other = nullptr, std::int32_t arg = 0);
    const std::vector<ItemHandle>& items() const { return items_; }
    // A character of the creature and movement types standing at dx, dy from the spot, with its
    // record (with the record flags and hit points) and body as the character data holds them; its
    // number, or -1.
    int npc(int creatureType, int movementType, int dx = 0, int dy = 0, std::uint32_t recordFlags = 0,
            int hitPoints = 200);
    const std::vector<int>& npcs() const { return npcs_; }
    // A process the game runs already (the avatar's own, the particle system's) that the case
    // watches across the round trip with those it starts.
    void watch(int pid) { watched_.push_back(pid); }
    const std::vector<int>& watched() const { return watched_; }

private:
    Item* placeAt(std::uint16_t type, const WorldPoint& p, std::uint32_t flags);

    MapItemStore& store_;
    Item* avatar_;
    WorldPoint spot_;
    std::vector<ItemHandle> items_;
    std::vector<int> npcs_;
    std::vector<int> watched_;
    // The characters the sample world leaves without records; each case has the world to itself.
    int nextNpc_ = 200;
};

// Whether a process of the class runs.
bool processRuns(int procType);

struct StateCase {
    std::string state;
    // Starts the process in the state; the frames the table runs before the save may carry it on.
    std::function<void(CaseWorld&)> start;
    // Whether the frames since the start have brought the state about: the table saves at the first
    // frame from its usual one (or from the first, with early) where it answers true, and fails the
    // case when none does within reachFrames. Without it the table saves at its usual frame.
    std::function<bool(CaseWorld&)> reached = {};
    bool early = false;
    // A difference the round trip shows in this state that is mended elsewhere and not here yet:
    // the case runs and its differences are skipped with it.
    std::string openFault = {};
    // The frames the state may take to come about (a leaf its master starts after others of some
    // seconds takes more than most).
    int reachFrames = 300;
};

struct ClassCases {
    // The process class's type; unused for a combatant class.
    int procType = 0;
    std::vector<StateCase> states;
    // Why no case brings the class into a state here; empty when states are listed.
    std::string notCovered = {};
    // A difference the round trip shows that is not mended yet: the cases run and the class is
    // skipped with it.
    std::string openFault = {};
    // The creature type of a combatant class (-1 for a process class): its cases bring a
    // combatant of the class into each state, and the table compares the combatants' records.
    int creatureType = -1;
};

std::vector<ClassCases> itemProcessCases();
std::vector<ClassCases> mechanismCases();
std::vector<ClassCases> spellCases();
// The processes the spells start on their own.
std::vector<ClassCases> spellHelperCases();
std::vector<ClassCases> creatureCases();
std::vector<ClassCases> activityCases();
std::vector<ClassCases> uncoveredCases();
// The dragon met over its perch, landing on it (a state of its controller and of its combatant).
StateCase dragonLandingOnItsPerch();
// Creatures saved in the middle of a clip they wait for.
StateCase queenMidThrow();
StateCase dragonRoaring();
// The combatant classes, by creature type.
std::vector<ClassCases> combatantCases();

inline std::vector<ClassCases> allCases()
{
    std::vector<ClassCases> all;
    for (auto list : {itemProcessCases(), mechanismCases(), spellCases(), spellHelperCases(), creatureCases(),
                      activityCases(), uncoveredCases(), combatantCases()})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace roundtrip
