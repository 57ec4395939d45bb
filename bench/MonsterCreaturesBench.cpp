// The dungeon monsters' costs: the cellar's monsters (daemon, gazer, gargoyle queen, winged
// gargoyle, creeper, crusty, chest mimic, creature 13, magic dart and light bearer) fighting the
// avatar, one combat step per frame over 1,000 frames of 16 ms (goal under 0.3 ms a frame); one
// frame of a gazer's two animators, the stalks' looping clip with its contact markers on the ten
// stalk sections and the centre eye's on its one (goal under 0.05 ms); and one run of a young
// creeper's growth (goal under 0.05 ms). The monsters are made by creature type
// through the combatant factory, so each type runs whatever class it has. Their bodies stand on a
// loaded map without models or collision bodies: they choose targets, measure and decide, and their
// clips and sweeps do nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchItemYard.h"
#include "core/FlexFile.h"
#include "core/RegistryManager.h"
#include "creatures/CreatureFactory.h"
#include "creatures/Gazer.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/QOAnimCon.h"
#include "tests/motion/animation/TestSkeleton.h"
#include "tools/AnimationWriter.h"
#include "world/TerrainDataWriter.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "world/GameMapTable.h"
#include "world/NpcRecords.h"
#include "world/fastarea/FastArea.h"

namespace {

// The cellar's monster types.
constexpr int CellarTypes[] = {5, 12, 11, 10, 19, 4, 17, 13, 55, 54};
constexpr int Frames = 1000;
constexpr std::uint32_t FrameMs = 16;

std::uint32_t benchTick = 100000;

// Maps 0 (the NPC item store) and 5 (where the NPCs stand), and the NPC data manager.
class Cellar {
public:
    static constexpr int MapNumber = 5;

    Cellar()
    {
        folder = "/tmp/q7-monster-cellar-" + std::to_string(getpid());
        for (const char* sub : {"/static", "/savegame", "/RUNTIME"})
            std::filesystem::create_directories(folder + sub);
        for (int number : {0, MapNumber})
            TerrainDataWriter(64, 64).writeFile(folder + "/static/terrain." + std::to_string(number));
        maps = std::make_unique<GameMapTable>(GameMapContext{folder, &mode, false, nullptr});
        maps->getMap(0);
        map = maps->getMap(MapNumber);
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            GameMap* found = maps->findMap(number);
            return found ? found->itemStore() : nullptr;
        });
        currentItemStore = map->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        npcs = std::make_unique<NPCDataManager>();
        NpcRecords::setSources([](int npc) { return npcData ? npcData->record(npc) : nullptr; },
                               [](int npc) { return npcData ? npcData->liveItem(npc) : nullptr; });
    }
    ~Cellar()
    {
        NpcRecords::setSources(nullptr, nullptr);
        npcs.reset();
        resetNpcTable();
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        maps.reset();
        std::filesystem::remove_all(folder);
    }
    Cellar(const Cellar&) = delete;
    Cellar& operator=(const Cellar&) = delete;

    // The NPC's body in the NPC item store, standing at (x, y) once the map is next loaded.
    void place(int npc, std::int32_t x, std::int32_t y)
    {
        MapItemStore& possessions = *maps->findMap(0)->itemStore();
        possessions.createItem(static_cast<std::uint16_t>(npc), 0, 100 + npc, 100, 0, 0);
        Item* body = possessions.placeItem(100 + npc, 100, 0, nullptr);
        NPCRecord& record = npcTable[npc];
        record.bodyItemOffset = possessions.full().offsetOf(body);
        record.mapNumber = MapNumber;
        record.positionX = x;
        record.positionY = y;
    }

    std::string folder;
    int mode = 1;
    std::unique_ptr<GameMapTable> maps;
    GameMap* map = nullptr;
    std::unique_ptr<NPCDataManager> npcs;
};

void cellarCombatStep(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    resetNpcTable();
    CombatSystem combat;
    CombatSystem* before = combatSystem;
    combatSystem = &combat;
    MonsterCombatant::tickCount = [] { return benchTick; };
    RoamingCombatant::tickCount = [] { return benchTick; };
    Cellar cellar;
    cellar.place(0, 1500, 1500);
    int npc = 1;
    for (int type : CellarTypes) {
        cellar.place(npc, 1200 + (npc % 5) * 150, 1700 + (npc / 5) * 200);
        ++npc;
    }
    cellar.npcs->onMapLoaded(*cellar.map);
    NPCRecord& avatar = npcTable[0];
    avatar.hitPoints = avatar.maxHitPoints = avatar.baseMaxHitPoints = 30000;
    combat.adoptCombatant(makeCreatureCombatant(0, 0))->resetCombatState();
    npc = 1;
    for (int type : CellarTypes) {
        NPCRecord& r = npcTable[npc];
        r.hitPoints = r.maxHitPoints = r.baseMaxHitPoints = 30000;
        r.sightRange = 1000;
        r.creatureType = type;
        r.flags |= NPCFlag::BornHostile | NPCFlag::Hostile;
        Combatant* made = combat.adoptCombatant(makeCreatureCombatant(type, npc));
        made->creatureType = type;
        made->resetCombatState();
        made->engaged = 1;
        ++npc;
    }
    int targets = 0;
    for (auto _ : state) {
        benchTick += FrameMs;
        combat.update(FrameMs);
    }
    for (int n = 1; n < npc; ++n)
        if (const Combatant* c = combat.getCombatant(n); c && c->target == 0)
            ++targets;
    state.counters["combatants"] = static_cast<double>(combat.activeCount());
    state.counters["fighting the avatar"] = static_cast<double>(targets);
    combat.reset();
    combatSystem = before;
    MonsterCombatant::tickCount = nullptr;
    RoamingCombatant::tickCount = nullptr;
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(cellarCombatStep)->Name("combat step, the cellar's ten monsters and the avatar (goal < 0.3 ms)")
    ->Iterations(Frames)->Unit(benchmark::kMicrosecond);

// The stalks' clip: a second of 30 frames swaying each of the ten stalk sections, a contact marker
// for each of the five eyes.
AnimationClip stalkClip()
{
    AnimationClip clip;
    clip.animationId = GazerCombatant::StalkAnimation;
    clip.words[2] = 30;
    clip.words[3] = 30;
    for (int section = 0; section < GazerCombatant::stalkSections; ++section) {
        AnimationTrack track;
        track.id = section + 2;
        for (int frame = 0; frame <= 30; ++frame) {
            AnimationKey key;
            key.time = frame * 1000 / 30;
            const float phase = static_cast<float>(frame) / 30.0f * 6.2831853f + static_cast<float>(section);
            key.rotation = Quaternion::fromAxisLetter(section % 2 ? 'X' : 'Y', 0.5f * std::sin(phase));
            key.translation = Vector3(0, 0, 12.0f);
            track.keys.push_back(key);
        }
        clip.trackIds.push_back(track.id);
        clip.tracks.push_back(std::move(track));
    }
    clip.markers = {{100, 2, 0}, {300, 2, 1}, {500, 2, 2}, {700, 2, 3}, {900, 2, 4}, {1000, 1, 0}};
    return clip;
}

// A gazer's body of a root and its eleven sections, and the two animators the gazer drives on it
// (as GazerCombatant::makeAnimators sets them up): the stalks on the ten stalk sections playing
// their clip, the centre eye on its section.
void gazerAnimatorsFrame(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "q7bench-gazer-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    const std::string path = folder + "/anim.flx";
    {
        FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 1100, 1);
        const std::vector<std::uint8_t> bytes = AnimationWriter::write(stalkClip());
        archive.writeEntry(GazerCombatant::StalkAnimation, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                           AllocAtEnd);
        archive.close();
    }
    processTable().setRegistrationEnabled(false);
    {
        RegistryManager registry;
        std::string names = "1 GAZER_ROOT\n";
        for (int section = 0; section < GazerCombatant::sectionCount; ++section)
            names += std::to_string(section + 2) + " " + GazerCombatant::sectionNames[section].text() + "\n";
        registry.loadText(names);
        AnimFileManager files(path, false);
        TestSkeleton body;
        body.add(-1, 1, Vector3(0, 0, 40));
        std::int32_t sections[GazerCombatant::sectionCount];
        for (int section = 0; section < GazerCombatant::sectionCount; ++section) {
            sections[section] = section + 2;
            body.add(0, sections[section], Vector3(0, 0, 10));
        }
        QOAnimCon stalks, centreEye;
        for (QOAnimCon* animator : {&stalks, &centreEye}) {
            animator->attachModel(&body);
            animator->setApplyTransforms();
        }
        stalks.setIncludeBones(sections, GazerCombatant::stalkSections);
        centreEye.setIncludeBones(&sections[GazerCombatant::stalkSections], 1);
        AnimRequest request;
        request.animationId = GazerCombatant::StalkAnimation;
        request.mask = 1;
        stalks.playAnimation(request);
        stalks.setIdleAnimation(GazerCombatant::StalkAnimation);
        for (auto _ : state) {
            stalks.update(static_cast<std::int32_t>(FrameMs));
            centreEye.update(static_cast<std::int32_t>(FrameMs));
        }
        state.counters["stalk clip playing"] = stalks.findPlayState(GazerCombatant::StalkAnimation) ? 1 : 0;
        for (QOAnimCon* animator : {&stalks, &centreEye})
            animator->attachModel(nullptr);
    }
    processTable().setRegistrationEnabled(true);
    std::filesystem::remove_all(folder);
}
BENCHMARK(gazerAnimatorsFrame)->Name("a gazer's stalk and centre-eye animators, one frame (goal < 0.05 ms)")
    ->Unit(benchmark::kMicrosecond);

void creeperGrowthRun(benchmark::State& state)
{
    BenchItemYard yard("monster-bench");
    processTable().setRegistrationEnabled(false);
    MonsterCombatant::tickCount = [] { return benchTick; };
    CreeperGrowProcess grow;
    grow.plant = ItemHandle(yard.item(CreeperGrowProcess::PlantType, 2000, 2000));
    std::int64_t grown = 0;
    auto plant = [&] {
        grow.scale = CreeperGrowProcess::StartScale;
        grow.growStart = benchTick;
    };
    plant();
    for (auto _ : state) {
        benchTick += FrameMs;
        if (grow.scale >= CreeperGrowProcess::FullScale) {
            ++grown;
            plant();
        }
        grow.run();
    }
    state.counters["plants grown"] = static_cast<double>(grown);
    grow.plant.release();
    MonsterCombatant::tickCount = nullptr;
    processTable().setRegistrationEnabled(true);
}
BENCHMARK(creeperGrowthRun)->Name("a young creeper's growth, one run (goal < 0.05 ms)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
