/*
 * Asks the question of a guarded gate and runs a trigger on the gate according to the answer.
 * Entry 100 reads the variant from the gate item's flags, and the typed answer leads to the
 * variant's right state or to Refused. Opening and refusal both go through runGateTrigger and then
 * end the talk. The Honor mantra takes one more step, where a story flag decides between them.
 */
#include "talk/dialogues/QuestionsProcess.h"

#include "talk/TalkHooks.h"
#include "world/Item.h"

namespace {

struct Question {
    const char* greeting;
    const char* prompt;
    const char* answer;
    // The state a right answer leads to, so a variant can add a check before the gate opens.
    std::int32_t right;
};

// Variant 5 asks nothing.
constexpr Question questions[QuestionsProcess::Variants - 1] = {
    {"Hold, traveller!", "Speak the Word of Power.", "velqua", QuestionsProcess::Opens},
    {"Halt, sailor!", "What is the password?", "tarnwisp", QuestionsProcess::Opens},
    {"Welcome.", "Speak the Mantra of Honor.", "vosk", QuestionsProcess::HonorMantra},
    {"Greetings, mage.", "Speak the magic words of Life.", "oru sel tavi nem hal kir dun", QuestionsProcess::Opens},
    {"Greetings, mage.", "Speak the magic words of Armageddon.", "vel ka dorn isu mar teli gon rath",
     QuestionsProcess::Opens},
};

} // namespace

QuestionsProcess::QuestionsProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("QuestionsProcess");
    init({Npc});
}

int QuestionsProcess::variantOf(const Item* gate)
{
    // A flag word of 0x8000 gives 2 and one of 0x14000 gives 5. The mask lets values up to 15
    // through, so callers must check the range. Without a gate the result is 0, a variant that
    // does ask.
    return gate ? static_cast<int>((gate->flags() >> VariantShift) & VariantMask) : 0;
}

const char* QuestionsProcess::answerOf(int variant)
{
    return variant >= 0 && variant < Variants - 1 ? questions[variant].answer : "";
}

void QuestionsProcess::runGateTrigger(int which)
{
    Item* gate = npcItem.get();
    if (!gate)
        return;
    if (const auto hook = talkHooks().triggerItem)
        hook(gate, which);
    else
        reportMissingTalkHook("triggerItem");
}

void QuestionsProcess::ask()
{
    NPCRecord* gate = getParticipant(0);
    const int variant = variantOf(npcItem.get());
    if (variant >= Variants) {
        logOnce(1u << 8, "has a gate variant the data does not define; the talk ends");
        end();
        return;
    }
    if (variant == Variants - 1) {
        sayLine(gate, "Thou hast found thy belongings. Pass.");
        then(Opens);
        return;
    }
    // The two tests above leave only 0 to 4, the valid indexes of the table.
    const Question& q = questions[variant];
    sayLine(gate, q.greeting);
    requestTypedAnswer(makeLine(gate, q.prompt, -1, 0), makeLine(gate, q.answer, -1, 0), 100, q.right, Refused);
}

bool QuestionsProcess::step(std::int32_t current)
{
    switch (current) {
    case 100:
        randomCamera = 1;
        ask();
        return true;
    case Opens:
        runGateTrigger(2);
        end();
        return true;
    case Refused:
        runGateTrigger(3);
        end();
        return true;
    case HonorMantra:
        if (getFlag(BarrierMantraToldFlag)) {
            then(Opens);
        } else {
            sayLine(getParticipant(0), "That is the mantra, but thou must first do more.");
            then(Refused);
        }
        return true;
    default:
        end();
        return true;
    }
}
