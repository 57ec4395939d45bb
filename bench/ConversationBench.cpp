// Conversations: a staged talk's frame with seven participants, the camera's shot choice when all
// four tries are blocked among 500 collision boxes, a script step queueing 19 lines and four
// choices translated through the text archives, and Grey's court entry 120 (four unstaged lines
// with their text values).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bench/BenchTexts.h"
#include "core/ProcessTable.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "talk/CameraBlock.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "talk/regions/GreyConversationProcess.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

namespace {

constexpr int Map = 14;
constexpr int FirstNpc = 40;
constexpr int Participants = 7;
constexpr int Boxes = 500;

struct Box {
    Vector3 lo;
    Vector3 hi;
};
std::vector<Box> boxes;

// Slab test of the segment against the box.
bool segmentHits(const Vector3& a, const Vector3& b, const Box& box)
{
    float t0 = 0.0f;
    float t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float step[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lo[3] = {box.lo.x, box.lo.y, box.lo.z};
    const float hi[3] = {box.hi.x, box.hi.y, box.hi.z};
    for (int i = 0; i < 3; ++i) {
        if (step[i] == 0.0f) {
            if (from[i] < lo[i] || from[i] > hi[i])
                return false;
            continue;
        }
        float near = (lo[i] - from[i]) / step[i];
        float far = (hi[i] - from[i]) / step[i];
        if (near > far)
            std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Seven characters and the avatar on map 14, all in the fast area.
class BenchCast {
public:
    BenchCast()
    {
        std::vector<Type> types(Type::npcTypeCount);
        for (std::size_t n = 0; n < types.size(); ++n)
            types[n].baseType = static_cast<std::uint16_t>(n);
        Type::load(TypeDataWriter::typesFile(types));
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(&store);
        resetNpcTable();
        initProcessTable();
        for (int i = 0; i <= Participants; ++i) {
            const int n = i == 0 ? 0 : FirstNpc + i - 1;
            NPCRecord& record = npcTable[n];
            record.setName(i == 0 ? "Avatar" : "Villager");
            record.mapNumber = Map;
            record.setMaxHitPoints(30);
            Item* item = Item::at(bodies[static_cast<std::size_t>(i)].data());
            item->setType(static_cast<std::uint16_t>(n));
            item->setX(static_cast<std::uint16_t>(1000 + 40 * i));
            item->setY(1000);
            npcs.setLiveItem(n, item);
        }
        TalkWorld& w = TalkWorld::get();
        w.frameMs = [] { return std::uint32_t{16}; };
        w.currentMap = [] { return Map; };
        w.inFastArea = [](Item*) { return true; };
        w.segmentBlocked = [](const Vector3& from, const Vector3& to, int, bool) {
            int hits = 0;
            for (const Box& box : boxes)
                hits += segmentHits(from, to, box) ? 1 : 0;
            return hits > 0;
        };
        w.startScriptedCamera = [](const Vector3&, float, float, float, int, int) {};
        // One box around the speaker blocks every try; the others are scattered over the map.
        boxes.push_back({Vector3(900, 900, -500), Vector3(1400, 1100, 500)});
        for (int i = 1; i < Boxes; ++i) {
            const Vector3 at(static_cast<float>((i * 7919) % 20000), static_cast<float>((i * 104729) % 20000), 0);
            boxes.push_back({at, at + Vector3(64, 64, 128)});
        }
    }
    Item* body(int n) const { return npcs.liveItem(n); }
    // What the activity manager does each frame for a character asked to hold.
    static void holdAsked()
    {
        for (int i = 0; i <= Participants; ++i) {
            NPCRecord& record = npcTable[i == 0 ? 0 : FirstNpc + i - 1];
            if (record.pendingActivityType == NPCActivityManager::conversationHold) {
                record.pendingActivityType = 0;
                record.activityType = NPCActivityManager::conversationHold;
            }
        }
    }

private:
    MapHandleStore store{Map};
    NPCDataManager npcs;
    std::array<std::array<std::uint8_t, 64>, Participants + 1> bodies{};
};

BenchCast& cast()
{
    static BenchCast instance;
    return instance;
}

// Every step each villager says a line in turn; the talk never ends.
class ChatterConversationProcess : public ConversationProcess {
public:
    explicit ChatterConversationProcess(Item* item) : ConversationProcess(item, nullptr, 0, 0)
    {
        setName("ChatterConversationProcess");
        randomCamera = 0;
        init({FirstNpc, FirstNpc + 1, FirstNpc + 2, FirstNpc + 3, FirstNpc + 4, FirstNpc + 5, FirstNpc + 6});
    }
    using ConversationProcess::sayLine;

protected:
    bool step(std::int32_t current) override
    {
        sayLine(getParticipant(current % Participants), "Fine weather.");
        then(current % 1000 + 1);
        return true;
    }
};

void stagedTalkFrame(benchmark::State& state)
{
    cast();
    auto* talk = new ChatterConversationProcess(cast().body(FirstNpc));
    for (int i = 0; i < 10; ++i) {
        BenchCast::holdAsked();
        runProcesses();
    }
    if (!talk->isStaged())
        state.SkipWithError("the talk did not stage");
    for (auto _ : state) {
        BenchCast::holdAsked();
        runProcesses();
    }
    killAllProcesses();
    initProcessTable();
}
BENCHMARK(stagedTalkFrame);

void aimBlockedShot(benchmark::State& state)
{
    cast();
    auto* talk = new ChatterConversationProcess(cast().body(FirstNpc));
    for (auto _ : state) {
        CameraBlock block;
        block.shotMode = 2;
        block.shotFlags = 0;
        talk->lastShotSpeaker = -1;
        aimConversationCamera(block, *talk, cast().body(FirstNpc));
    }
    killAllProcesses();
    initProcessTable();
}
BENCHMARK(aimBlockedShot);

std::string lineText(int n)
{
    return "Line " + std::to_string(n) + " of a long talk about the weather and the harvest.";
}

void stepOfNineteenLinesAndFourChoices(benchmark::State& state)
{
    cast();
    std::vector<std::string> keys;
    for (int n = 0; n < 19; ++n)
        keys.push_back("Villager : " + lineText(n));
    for (int n = 0; n < 4; ++n)
        keys.push_back("Avatar : " + lineText(100 + n));
    static BenchTexts texts(keys);
    auto* talk = new ChatterConversationProcess(cast().body(FirstNpc));
    for (auto _ : state) {
        for (int n = 0; n < 19; ++n)
            talk->sayLine(talk->getParticipant(n % Participants), lineText(n).c_str());
        for (int n = 0; n < 4; ++n)
            talk->getChoices().addChoice(n).setChoiceLine(
                talk->makeLine(ConversationProcess::avatarRecord(), lineText(100 + n).c_str(), -1, 0));
        benchmark::DoNotOptimize(talk->firstLineRequest());
        talk->clearLineQueue();
        talk->getChoices().clear();
    }
    killAllProcesses();
    initProcessTable();
}
BENCHMARK(stepOfNineteenLinesAndFourChoices);

// Grey's court with its four speakers on the bench map; its step run directly, entry after entry.
class BenchCourt : public GreyConversationProcess {
public:
    explicit BenchCourt(Item* item) : GreyConversationProcess(item, nullptr, 0, 0) {}
    bool runEntry(std::int32_t entry) { return step(entry); }
};

void greyCourt120(benchmark::State& state)
{
    cast();
    static std::array<std::array<std::uint8_t, 64>, 4> bodies{};
    static NPCDataManager court;
    const int speakers[] = {GreyConversationProcess::Npc, GreyConversationProcess::JeanPaul,
                            GreyConversationProcess::Korvessal, GreyConversationProcess::Zuriv};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const int n = speakers[i];
        NPCRecord& record = npcTable[n];
        record.setName(i == 0 ? "Grey" : "Court");
        record.mapNumber = Map;
        Item* item = Item::at(bodies[i].data());
        item->setType(static_cast<std::uint16_t>(n));
        item->setX(static_cast<std::uint16_t>(1200 + 40 * i));
        item->setY(1200);
        court.setLiveItem(n, item);
    }
    auto* talk = new BenchCourt(court.liveItem(GreyConversationProcess::Npc));
    talk->runEntry(120);
    if (talk->queuedLineCount() != 4)
        state.SkipWithError("entry 120 did not queue its four lines");
    talk->clearLineQueue();
    for (auto _ : state) {
        talk->runEntry(120);
        benchmark::DoNotOptimize(talk->firstLineRequest());
        talk->clearLineQueue();
    }
    killAllProcesses();
    initProcessTable();
}
BENCHMARK(greyCourt120)->Name("grey_court_120");

} // namespace

BENCHMARK_MAIN();
