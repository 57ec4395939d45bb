#pragma once
// A world for the dungeon monsters: NPC 60 (the monster, made by the test) facing NPC 61 (a plain
// foe) 300 units off, the combat system, an injected tick, recorded area damage and casts, and the
// stand-in monster world's queued sweeps. Steered<M> decides with the test's distance, sight and
// facing.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/StandInMonsterWorld.h"

namespace monsterfixture {

inline std::uint32_t tick = 0;
constexpr int Monster = 60;
constexpr int Foe = 61;

struct Cast {
    int spell;
    std::uint32_t parameter;
    int animation;
};
struct Blast {
    int radius;
    int amount;
    std::uint32_t types;
};
inline std::vector<Cast> casts;
inline std::vector<Blast> blasts;
// What the next sweep meets; empty: nothing.
inline std::vector<MonsterSweep>& sweeps = testsupport::StandInMonsterWorld::sweeps;

template <typename M> struct Steered : M {
    using M::M;
    bool decideAction(bool, bool) override { return this->target != -1; }
    bool canSee(int) const override { return sees; }
    float distanceTo(int, bool, bool) const override { return distance; }
    bool isFacing(int, float) const override { return facing; }
    float distance = 1000.0f;
    bool sees = true;
    bool facing = true;
};

class MonsterFixture : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Monster, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Monster, Foe})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        npcTable[Monster].sightRange = 1000;
        npcs->liveItem(Foe)->setTag(7);
        previousCombat = combatSystem;
        combatSystem = &combat;
        combat.adoptCombatant(new Combatant(Foe));
        tick = 100000;
        MonsterCombatant::tickCount = [] { return tick; };
        casts.clear();
        blasts.clear();
        testsupport::StandInMonsterWorld::install();
        RoamingCombatant::castSpell = [](Item*, int spell, Item*, std::uint32_t flags, int animation, int) {
            casts.push_back({spell, flags, animation});
        };
        RoamingCombatant::areaDamage = [](int radius, int amount, const Vector3&, std::uint32_t types, Item*,
                                          std::uint32_t) { blasts.push_back({radius, amount, types}); };
        seedRandom15(7);
    }
    void TearDown() override
    {
        MonsterWorld::get() = MonsterWorld{};
        RoamingCombatant::castSpell = nullptr;
        RoamingCombatant::areaDamage = nullptr;
        MonsterCombatant::tickCount = nullptr;
        processTable().killAll();
        combat.reset();
        combatSystem = previousCombat;
        NpcWorld::TearDown();
    }
    template <typename M> M* adopt(int creatureType)
    {
        npcTable[Monster].creatureType = creatureType;
        auto* made = static_cast<M*>(combat.adoptCombatant(new M(Monster)));
        made->creatureType = creatureType;
        made->resetCombatState();
        made->target = Foe;
        return made;
    }
    Item* foeBody() { return npcs->liveItem(Foe); }
    Item* monsterBody() { return npcs->liveItem(Monster); }

    // Writes the combatant's record, then (laterBy ms later, cut short by cut bytes, with an int32
    // patched in at patchAt when that is not -1) reads it into a fresh one: true when it loaded.
    template <typename M> static bool roundTrip(const M& from, M& into, long cut = 0, long patchAt = -1,
                                                std::int32_t patch = 0, std::uint32_t laterBy = 0)
    {
        std::vector<char> bytes;
        {
            std::FILE* file = std::tmpfile();
            SaveStreamScope scope(file);
            if (!from.save(file)) {
                std::fclose(file);
                return false;
            }
            if (patchAt >= 0) {
                std::fseek(file, patchAt, SEEK_SET);
                std::fwrite(&patch, 4, 1, file);
            }
            std::fseek(file, 0, SEEK_END);
            bytes.resize(static_cast<std::size_t>(std::ftell(file)));
            std::rewind(file);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
        }
        tick += laterBy;
        std::FILE* in = std::tmpfile();
        SaveStreamScope scope(in);
        std::fwrite(bytes.data(), 1, bytes.size() - static_cast<std::size_t>(cut), in);
        std::rewind(in);
        const bool loaded = into.load(in);
        std::fclose(in);
        return loaded;
    }

    CombatSystem combat;
    CombatSystem* previousCombat = nullptr;
};

} // namespace monsterfixture
