// Conversations: a staged talk's frame with seven participants, the camera's shot choice when all
// four tries are blocked among 500 collision boxes, a script step queueing 19 lines and four
// choices translated through the text archives, Grey's court entry 120 (four unstaged lines
// with their text values), and Adreanna's trade (state 21) over a real item store with her lines
// looked up in the sample's text archives.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTexts.h"
#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "talk/CameraBlock.h"
#include "talk/ConversationCamera.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "talk/GlobalFlags.h"
#include "talk/LineRequest.h"
#include "talk/TextManager.h"
#include "talk/dialogues/AdreannaConversationProcess.h"
#include "talk/regions/GreyConversationProcess.h"
#include "tests/support/TalkRig.h"
#include "talk/regions/RupertConversationProcess.h"
#include "bench/BenchItemYard.h"
#include "bench/BenchTalkCast.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"
#include "world/fastarea/FastArea.h"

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
        resetBenchWorld(Type::npcTypeCount, store);
        for (int i = 0; i <= Participants; ++i) {
            const int n = i == 0 ? 0 : FirstNpc + i - 1;
            placeBenchSpeaker(npcs, bodies[static_cast<std::size_t>(i)], n, i == 0 ? "Avatar" : "Villager", Map,
                              static_cast<std::uint16_t>(1000 + 40 * i), 1000);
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
using BenchCourt = BenchTalk<GreyConversationProcess>;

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

// Adreanna's trade in the talk rig's item store over the sample's types: the avatar holds Darim's
// journal and she the piece of the eggshell; state 21 takes and gives both, queues three lines with
// five gestures, sets flag 229 and writes the journal entry. The types and their names come from the
// type archives the tools write from the sample world, her lines from the text archives written from
// the sample's texts, as the game reads them. Only the step is timed; the items are laid out again
// between.
using BenchAdreanna = BenchTalk<AdreannaConversationProcess>;

void adreannaTrade21(benchmark::State& state)
{
    constexpr int Adreanna = AdreannaConversationProcess::Npc;
    constexpr int Journal = AdreannaConversationProcess::Journal;
    testsupport::TempDir folder;
    SampleTexts texts;
    std::string error;
    std::filesystem::create_directories(folder.file("static"));
    if (!texts.parseFile(SAMPLE_TEXTS_SOURCE, error) || !texts.write(folder.path(), error)) {
        state.SkipWithError(("the sample texts: " + error).c_str());
        return;
    }
    SampleWorld world;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error) ||
        !TypeDataWriter::writeTypes(folder.file("static/types.dat"), SampleWorldWriter::typeRecords(world)) ||
        !TypeDataWriter::writeTypeNames(folder.file("static/typename.flx"), SampleWorldWriter::typeNames(world))) {
        state.SkipWithError(("the sample types: " + error).c_str());
        return;
    }
    const std::string previousFolder = dataFolder;
    dataFolder = folder.path();
    TextManager::open(false);
    TalkRig rig{{{Adreanna, "Adreanna"}}, TalkRig::SampleTypes{folder.path()}};
    auto* talk = new BenchAdreanna(rig.body(Adreanna));
    std::array<Item*, 16> lying{};
    for (auto _ : state) {
        rig.emptyInventory(0);
        rig.emptyInventory(Adreanna);
        rig.give(0, Journal, 0, AdreannaConversationProcess::JournalTag);
        rig.give(Adreanna, AdreannaConversationProcess::Eggshell, 0, AdreannaConversationProcess::EggshellTag);
        const auto start = std::chrono::steady_clock::now();
        talk->runEntry(21);
        benchmark::DoNotOptimize(talk->firstLineRequest());
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (talk->queuedLineCount() != 3 || !GlobalFlags::get(229) || rig.journal.size() != 1) {
            state.SkipWithError("state 21 did not queue its lines, set its flag and write its entry");
            break;
        }
        if (rig.held(0, AdreannaConversationProcess::Eggshell).size() != 1) {
            state.SkipWithError("the eggshell piece did not reach the avatar's pack");
            break;
        }
        if (!talk->firstLineRequest()->line->getTranslation()) {
            state.SkipWithError("her first line has no translation in the sample texts");
            break;
        }
        talk->clearLineQueue();
        GlobalFlags::set(229, 0);
        rig.journal.clear();
        // A journal she could not take lies beside her.
        const int count = collectItemsOfType(lying.data(), static_cast<int>(lying.size()),
                                             rig.body(Adreanna)->getWorldPosition(), TalkRig::NearRange, Journal, 0);
        for (int i = 0; i < count; ++i)
            ItemHandle(lying[static_cast<std::size_t>(i)]).destroy();
    }
    killAllProcesses();
    initProcessTable();
    dataFolder = previousFolder;
    if (previousFolder.empty())
        TextManager::close();
    else
        TextManager::open(false);
}
BENCHMARK(adreannaTrade21)->Name("adreanna_trade_21")->UseManualTime()->Unit(benchmark::kMicrosecond);
// Rupert's count of the Duskstone chunks in a pack of 50 items: 47 others, then three chunks, in a
// real item store. Each count takes the three and gives them back, so the pack stays as it was.
// It loads its own types and store, so it runs last.
void rupertCount(benchmark::State& state)
{
    constexpr int Rupert = RupertConversationProcess::Npc;
    constexpr int Chunk = RupertConversationProcess::Chunk;
    constexpr int PackSize = 50;
    constexpr int FirstOther = 2000;
    std::vector<Type> types(6000);
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n].baseType = static_cast<std::uint16_t>(n);
    types[0].flags |= Type::flagContainer;
    Type::load(TypeDataWriter::typesFile(types));
    ItemHandleTable::init();
    {
        BenchItemYard yard("rupert-count");
        currentItemStore = yard.map->itemStore();
        resetNpcTable();
        initProcessTable();
        NPCDataManager people;
        for (const int n : {0, Rupert}) {
            NPCRecord& record = npcTable[n];
            record.setName(n == 0 ? "Avatar" : "Rupert");
            record.mapNumber = 1;
            record.bodyItemOffset = 1;
            people.setLiveItem(n, yard.item(n, 1000 + n, 1000));
        }
        Item* avatar = npcTable[0].getItem();
        NPCRecord::takeIntoInventory = [](Item* item) {
            return currentItemStore->addToContainer(npcTable[0].getItem(), item, nullptr, false);
        };
        for (int i = 0; i < PackSize; ++i) {
            const int type = i < PackSize - 3 ? FirstOther + i : Chunk;
            currentItemStore->addToContainer(avatar, yard.item(type, 1000, 1000), nullptr, false);
        }
        auto* talk = new RupertConversationProcess(npcTable[Rupert].getItem(), nullptr, 0, 0);
        if (talk->countChunks() != 3)
            state.SkipWithError("the pack's three chunks were not counted");
        for (auto _ : state)
            benchmark::DoNotOptimize(talk->countChunks());
        if (talk->countChunks() != 3)
            state.SkipWithError("the chunks did not come back");
        NPCRecord::takeIntoInventory = nullptr;
        killAllProcesses();
        initProcessTable();
        currentItemStore = nullptr;
    }
}
BENCHMARK(rupertCount)->Name("Rupert count");

} // namespace

BENCHMARK_MAIN();
