#pragma once
// A fixture world for the monsters on the plain combatant base: the monster (NPC 30) at
// (2000, 3000) with a controller of type Con the test places, and four foes straight ahead (+y)
// at 10, 300, 500 and 700 units whose controllers stand still or move as the test says. The
// monster's class C is wrapped so that its target is the foe the test chooses and its sight is
// the test's. The tick count is the test's.

#include <cstdint>
#include <memory>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/RoamingCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/NpcWorld.h"

namespace monsterworld {

constexpr int Monster = 30;
constexpr int Near = 31;  // 10 units
constexpr int Close = 32; // 300
constexpr int Mid = 33;   // 500
constexpr int Far = 34;   // 700
inline std::uint32_t tick = 100000;
inline QOMovementCon* monsterCon = nullptr;
inline QOMovementCon* foeCon = nullptr;

// A foe's controller that stands still (idle) or walks, as the test sets it.
struct FoeCon : QOMovementCon {
    bool isIdle() const override { return idle; }
    bool idle = true;
};

// The monster's controller: flat ground at 0 everywhere but where refused, and cache-ins noted.
template <typename Base> struct MonsterCon : creatureworld::TestCon<Base> {
    void probeGround(GroundRecord& record, const Vector3& point) override
    {
        record = GroundRecord();
        record.height = refuse && refuse(point) ? -1.0f : 0.0f;
    }
    bool cacheIn(const Vector3& point, float, bool) override
    {
        cachedAt = point;
        ++cacheIns;
        return true;
    }
    bool (*refuse)(const Vector3& point) = nullptr;
    Vector3 cachedAt;
    int cacheIns = 0;
};

// The class under test with its target and sight given by the test.
template <typename C> struct Steered : C {
    using C::C;
    bool decideAction(bool, bool) override
    {
        this->target = chosen;
        return chosen != -1;
    }
    bool canSee(int) const override { return sees; }
    int chosen = -1;
    bool sees = true;
};

template <typename C, typename Con> class MonsterTestWorld : public NpcWorld {
protected:
    void SetUp() override
    {
        using namespace monsterworld;
        // Processes are owned by the table: what a test starts is deleted at its end.
        initProcessTable();
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Monster, 2000, 3000, 0));
        const int foes[4][2] = {{Near, 3010}, {Close, 3300}, {Mid, 3500}, {Far, 3700}};
        for (const auto& foe : foes)
            ASSERT_TRUE(placeNpc(foe[0], 2000, foe[1], 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Monster, Near, Close, Mid, Far})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Monster].sightRange = 600;
        monsterworld::tick = 100000;
        RoamingCombatant::tickCount = [] { return monsterworld::tick; };
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        con = std::make_unique<MonsterCon<Con>>();
        foe = std::make_unique<FoeCon>();
        processTable().setRegistrationEnabled(registering);
        monsterCon = con.get();
        foeCon = foe.get();
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            const Item* it = item.get();
            if (!it)
                return nullptr;
            return it->type() == Monster ? monsterCon : foeCon;
        });
        con->place(Vector3(2000.0f, 3000.0f, 0.0f));
        for (int npc : {Near, Close, Mid, Far})
            combat.adoptCombatant(new Combatant(npc));
        monster = static_cast<monsterworld::Steered<C>*>(
            combat.adoptCombatant(new monsterworld::Steered<C>(Monster)));
        seedRandom15(7);
    }
    void TearDown() override
    {
        QOMovementCon::setControllerLookup(nullptr);
        RoamingCombatant::tickCount = nullptr;
        monsterworld::monsterCon = monsterworld::foeCon = nullptr;
        combat.reset();
        killAllProcesses();
        initProcessTable();
        con.reset();
        foe.reset();
        NpcWorld::TearDown();
    }
    // One step of ms of tick and game time.
    void step(std::uint32_t ms = 100)
    {
        monsterworld::tick += ms;
        monster->combatStep(ms);
    }

    CombatSystem combat;
    std::unique_ptr<monsterworld::MonsterCon<Con>> con;
    std::unique_ptr<monsterworld::FoeCon> foe;
    monsterworld::Steered<C>* monster = nullptr;
};

} // namespace monsterworld
