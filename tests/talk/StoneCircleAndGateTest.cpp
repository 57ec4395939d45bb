/*
 * Checks the talk of the circle's stones and that of the gate, which both turn a typed answer into
 * an outcome. The stones leave the question to a separate process made by the makeSkygateInput
 * hook: it reads the talk's destination request, sets one of the request's result states and ends,
 * and the talk then speaks the matching line. The gate takes its variant from the flags on its
 * body and answers by running a trigger. The hook is shared by the whole program, so the tests
 * that install one set it back to null.
 */
#include "talk/CheckInputProcessor.h"
#include "talk/ConversationProcess.h"
#include "talk/DestinationRequest.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkWorld.h"
#include "talk/dialogues/CircleStonesConversationProcess.h"
#include "talk/dialogues/QuestionsProcess.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Stones = CircleStonesConversationProcess::Npc;
constexpr int Gate = QuestionsProcess::Npc;
const UsecodeHandler stones = makeConversation<CircleStonesConversationProcess>;
const UsecodeHandler gate = makeConversation<QuestionsProcess>;

// Kept outside the fixture because the hook's lambda captures nothing and cannot hand the text
// over. It must be set before the talk starts.
std::string typedMantra;

// Stands in for the circle's destination input: one destination, the humility shrine's mantra
// guarded by flag 164.
class DestinationStandIn : public Process {
public:
    // Holds only a reference, so the conversation has to outlive this process.
    explicit DestinationStandIn(ConversationProcess& conversation) : talk(conversation) { setName("Destination"); }
    void run() override
    {
        const DestinationRequest* request = talk.getDestinationRequest();
        // The text is compared before the flag is read, so an unknown word gives noMatchResult
        // whether or not flag 164 is set.
        if (!CheckInputProcessor::sameAnswer(typedMantra.c_str(), "tor"))
            talk.setState(request->noMatchResult);
        else
            talk.setState(GlobalFlags::get(164) ? request->openedResult : request->notOpenResult);
        // Comes after setState, so the answer is in place by the time this process is over.
        terminate();
    }

private:
    ConversationProcess& talk;
};

// A destination input that ends without setting the talk's next state (no world, the gate's effect
// failing).
class SilentDestination : public Process {
public:
    SilentDestination() { setName("SilentDestination"); }
    // Ends in its first run and leaves the talk's state as it was, which is how the talk can tell
    // that no answer came.
    void run() override { terminate(); }
};

class StoneCircleAndGateTest : public ::testing::Test {
protected:
    TalkRig rig{{{Stones, "Stones"}, {Gate, "Gate"}}};

    void askGate(int variant, std::vector<std::string> typed, int flag = -1)
    {
        rig.reset();
        GlobalFlags::set(flag, 1);
        // Replaces the body's whole flag word with the variant number moved up by VariantShift. It
        // follows the reset and comes before the start, since the talk takes the variant from
        // there.
        rig.body(Gate)->setFlags(static_cast<std::uint32_t>(variant) << QuestionsProcess::VariantShift);
        rig.typedAnswers.assign(typed.begin(), typed.end());
        rig.start(gate, Gate, 100);
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(StoneCircleAndGateTest, StonesOpenOnlyTheCleansedShrinesPath)
{
    TalkWorld::get().makeSkygateInput = [](ConversationProcess& talk) -> Process* {
        return new DestinationStandIn(talk);
    };
    struct Case {
        const char* typed;
        int flag;
        const char* line;
    };
    // "TOR" matches in spite of its capitals and flag 164 opens the path; "tor" without the flag
    // is known but closed; "tar" fails although the flag is set.
    const Case cases[] = {
        {"TOR", 164, "That path is clear. Be careful on thy journey."},
        {"tor", -1, "That path is not clear."},
        {"tar", 164, "We do not understand thy words."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rig.reset();
        GlobalFlags::set(c.flag, 1);
        typedMantra = c.typed;
        rig.start(stones, Stones, 100);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.spoken(), (std::vector<std::string>{c.line}));
    }
    rig.reset();
    rig.start(stones, Stones, 0);
    // The small limit makes a talk that lingers fail here rather than pass late.
    ASSERT_TRUE(rig.runUntilEnded(3));
    EXPECT_TRUE(rig.lines.empty()) << "talking to the stones gives nothing";

    TalkWorld::get().makeSkygateInput = nullptr;
    rig.reset();
    rig.start(stones, Stones, 100);
    ASSERT_TRUE(rig.runUntilEnded(50)) << "without a destination input the talk ends";
    EXPECT_EQ(rig.logged("talk: CircleStonesConversationProcess has no destination input"), 1);
}

TEST_F(StoneCircleAndGateTest, GateRunsItsOpeningOrRefusalScript)
{
    struct Case {
        int variant;
        const char* typed;
        int flag;
        int trigger;
        std::size_t lines;
    };
    // Trigger 2 opens and 3 refuses. Variant 0 accepts "VelQua" but not "velqua " with its
    // trailing space. For variant 2 the word is right both times and flag 350 decides: without it
    // the gate refuses and speaks two lines instead of one.
    const Case cases[] = {
        {0, "VelQua", -1, 2, 1},
        {0, "velqua ", -1, 3, 1},
        {1, "tarnwisp", -1, 2, 1},
        {1, "", -1, 3, 1},
        {2, "vosk", 350, 2, 1},
        {2, "vosk", -1, 3, 2},
        {3, "oru sel tavi nem hal kir dun", -1, 2, 1},
        {4, "vel ka dorn isu mar teli gon rath", -1, 2, 1},
        {5, "", -1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " typed '" << c.typed << "'");
        askGate(c.variant, {c.typed}, c.flag);
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Gate, c.trigger}}));
        EXPECT_EQ(rig.lines.size(), c.lines);
        // Variant 5 opens without asking, so its typed text goes unused.
        EXPECT_EQ(rig.prompts.size(), c.variant == 5 ? 0u : 1u);
    }
}

TEST_F(StoneCircleAndGateTest, UndefinedVariantsAndStateTwoEndTheTalk)
{
    // The table above covers variants 0 to 5; 9 is none of them, so the talk logs it once and ends
    // before any prompt or trigger.
    askGate(9, {});
    EXPECT_TRUE(rig.triggers.empty());
    EXPECT_TRUE(rig.prompts.empty());
    EXPECT_EQ(rig.logged("talk: QuestionsProcess has a gate variant"), 1);

    rig.reset();
    rig.start(gate, Gate, 2);
    EXPECT_TRUE(rig.runUntilEnded(3)) << "state 2 ends instead of running every frame";
}

TEST_F(StoneCircleAndGateTest, ADestinationInputWithoutAnAnswerEndsTheTalk)
{
    // Static so that the lambdas below can count in it without a capture, which would stop them
    // from becoming plain function pointers.
    static int asked = 0;
    for (bool withProcess : {true, false}) {
        SCOPED_TRACE(withProcess);
        asked = 0;
        // The two lambdas have different types; the unary plus turns both into the same function
        // pointer type, which the conditional operator needs. One hook returns a process that sets
        // no state, the other returns none at all, and the talk must treat them alike.
        TalkWorld::get().makeSkygateInput = withProcess ? +[](ConversationProcess&) -> Process* {
            ++asked;
            return new SilentDestination;
        } : +[](ConversationProcess&) -> Process* {
            ++asked;
            return nullptr;
        };
        rig.reset();
        rig.start(stones, Stones, 100);
        ASSERT_TRUE(rig.runUntilEnded(50)) << "the same question is not asked again and again";
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_EQ(rig.logged("talk: CircleStonesConversationProcess got no answer from its destination input"), 1);
    }
    // Without this, tests that run later in the same program would still get the last hook
    // installed here.
    TalkWorld::get().makeSkygateInput = nullptr;
}

} // namespace
