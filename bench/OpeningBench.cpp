// The opening's conversations: one step of Duzaruz's voice making up for every missed talk (19
// lines chained as speech processes, three journal entries) and one question of the seer's
// reading (the six processes of a first card reveal, the question as the choice prompt and the
// two answers offered).

#include <benchmark/benchmark.h>

#include <array>
#include <numbers>

#include "bench/BenchTalkCast.h"
#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "talk/ChangeAppearanceProcess.h"
#include "talk/ConversationEntryState.h"
#include "talk/FlipItemProcess.h"
#include "talk/GlobalFlags.h"
#include "talk/PlaySoundProcess.h"
#include "talk/TalkHooks.h"
#include "talk/TalkWorld.h"
#include "talk/dialogues/DuzaruzVoiceConversationProcess.h"
#include "talk/dialogues/GypsyConversationProcess.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

namespace {

// Two benchmarks time conversation steps on one shared cast of three speakers and two cards. The
// cast installs the talk world's functions and a diary hook that only counts its calls, and it
// lives until the program ends. Each pass builds a new conversation untimed, times the step,
// checks its outcome and then empties the process table for the next pass. Both stop with an error
// if the step did not do the expected work, so a broken conversation cannot pass for a fast one.
constexpr int Map = 14;
constexpr float Pi = std::numbers::pi_v<float>;
int journalEntries = 0;

// The avatar, the seer and the voice on map 14, with the two cards of the table.
class OpeningCast {
public:
    OpeningCast()
    {
        resetBenchWorld(5000, store);
        const int cast[3] = {0, GypsyConversationProcess::Npc, DuzaruzVoiceConversationProcess::Npc};
        // The speakers stand in a row at x 1000, 1040 and 1080, with the avatar first.
        for (std::size_t i = 0; i < 3; ++i)
            placeBenchSpeaker(npcs, bodies[i], cast[i], i == 0 ? "Avatar" : "Speaker", Map,
                              static_cast<std::uint16_t>(1000 + 40 * i), 1000);
        for (std::size_t i = 0; i < 2; ++i) {
            // The cards are items laid over plain zeroed 64-byte buffers that the cast owns, so
            // their pointers stay good for as long as the cast does.
            Item* card = Item::at(cards[i].data());
            card->setType(static_cast<std::uint16_t>(i == 0 ? 4955 : 4952));
            card->setX(1100);
            card->setY(static_cast<std::uint16_t>(1000 + 20 * i));
        }
        TalkWorld& w = TalkWorld::get();
        w.frameMs = [] { return std::uint32_t{16}; };
        w.currentMap = [] { return Map; };
        w.inFastArea = [](Item*) { return true; };
        TalkHooks hooks;
        // Counting in place of writing gives the catch-up benchmark its check and keeps diary work
        // out of the time.
        hooks.appendDiaryLine = [](const ConversationLine&, bool) { ++journalEntries; };
        setTalkHooks(hooks);
    }
    Item* body(int n) const { return npcs.liveItem(n); }
    Item* card(int i) { return Item::at(cards[static_cast<std::size_t>(i)].data()); }

private:
    MapHandleStore store{Map};
    NPCDataManager npcs;
    std::array<std::array<std::uint8_t, 64>, 3> bodies{};
    std::array<std::array<std::uint8_t, 64>, 2> cards{};
};

OpeningCast& cast()
{
    // Built on the first call and then reused. Both benchmarks call this once before their loop so
    // that the building is not timed.
    static OpeningCast instance;
    return instance;
}

void voiceCatchUpStep(benchmark::State& state)
{
    cast();
    for (auto _ : state) {
        state.PauseTiming();
        // Flags left by the previous pass would change which talks count as missed, so each pass
        // starts with none set.
        GlobalFlags::clear();
        // The state is 9 only while the conversation is constructed and goes back to 0 before the
        // step runs.
        conversationEntryState = 9;
        auto* voice = new DuzaruzVoiceConversationProcess(cast().body(DuzaruzVoiceConversationProcess::Npc), nullptr,
                                                          0, 0);
        conversationEntryState = 0;
        for (int n : {0, GypsyConversationProcess::Npc, DuzaruzVoiceConversationProcess::Npc})
            npcTable[n].activityType = 0;
        // Reset after the construction, so the check below counts only the entries that run()
        // writes.
        journalEntries = 0;
        state.ResumeTiming();
        voice->run();
        state.PauseTiming();
        if (journalEntries != 3) {
            state.SkipWithError("the catch-up did not write its three entries");
            break;
        }
        // The step leaves its chained speech processes in the table. Without this they would pile
        // up from pass to pass.
        killAllProcesses();
        initProcessTable();
        state.ResumeTiming();
    }
}
BENCHMARK(voiceCatchUpStep);

void readingQuestion(benchmark::State& state)
{
    cast();
    for (auto _ : state) {
        state.PauseTiming();
        auto* seer = new GypsyConversationProcess(cast().body(GypsyConversationProcess::Npc), nullptr, 0, 0);
        seer->beginReading();
        state.ResumeTiming();
        // The first reveal's processes, as the card scene makes them for the pair.
        Item* a = cast().card(0);
        Item* b = cast().card(1);
        NPCRecord* seerRecord = seer->getParticipant(0);
        // The two cards turn by half a circle in opposite directions, Pi and -Pi, at otherwise
        // equal settings apart from the number 608 or 607.
        seer->addExtraProcess(new FlipItemProcess(a, Pi, 1400.0f, seerRecord, 608, 2));
        seer->addExtraProcess(new FlipItemProcess(b, -Pi, 1400.0f, seerRecord, 607, 2));
        seer->addExtraProcess(new ChangeAppearanceProcess(a, ConversationProcess::cardAppearance(3)));
        seer->addExtraProcess(new ChangeAppearanceProcess(b, ConversationProcess::cardAppearance(5)));
        seer->addExtraProcess(new PlaySoundProcess(b, 0));
        // The sixth process is not handed to the seer as the five before it are, but it is still
        // cleared with the table at the end of the pass.
        new PlaySoundProcess(a, 0);
        // The question is asked after the reveal's processes exist, and the prompt is then read
        // back so that the compiler must keep the result.
        seer->askVirtuePair(0, 4);
        benchmark::DoNotOptimize(seer->getChoicePromptLine());
        state.PauseTiming();
        // Checked with the timer paused, so the test adds nothing to the measured question.
        if (seer->getChoiceCount() != 2) {
            state.SkipWithError("the question offered no two answers");
            break;
        }
        killAllProcesses();
        initProcessTable();
        state.ResumeTiming();
    }
}
BENCHMARK(readingQuestion);

} // namespace

BENCHMARK_MAIN();
