// Regional dialogues: one step of each class from each of its entry states, through the talk rig;
// the step queues its lines and choices, which are never spoken. A benchmark a class and entry,
// named "<class>/entry:<n>/iterations:1000" (0: the player's talk). Only the step is timed; the
// talk is set up afresh outside the timing before each one.

#include <benchmark/benchmark.h>

#include <string>

#include "talk/ConversationProcess.h"
#include "tests/support/RegionalSpeakers.h"
#include "tests/support/TalkRig.h"

namespace {

// Steps timed per benchmark. The untimed set-up costs many times the step, so a count chosen by
// the library from the timed part alone would run the program for a quarter of an hour.
constexpr benchmark::IterationCount StepsTimed = 1000;

void stepFrom(benchmark::State& state, TalkRig* rig, int npc, int entry)
{
    const UsecodeHandler handler = talkHandlerOf(npc);
    for (auto _ : state) {
        state.PauseTiming();
        rig->reset();
        rig->start(handler, npc, entry);
        ConversationProcess* talk = rig->talk();
        if (!talk) {
            state.SkipWithError("no talk started");
            break;
        }
        state.ResumeTiming();
        talk->run();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TalkRig rig{regionalCast()};
    for (const RegionalSpeaker& speaker : regionalSpeakers()) {
        rig.reset();
        rig.start(talkHandlerOf(speaker.npc), speaker.npc, speaker.entries.front());
        const std::string name = rig.talk() ? rig.talk()->getName() : "NPC " + std::to_string(speaker.npc);
        for (int entry : speaker.entries) {
            benchmark::RegisterBenchmark((name + "/entry:" + std::to_string(entry)).c_str(), stepFrom, &rig,
                                         speaker.npc, entry)
                ->Iterations(StepsTimed)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    rig.reset();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
