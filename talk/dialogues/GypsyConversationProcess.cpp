/*
 * Leads the avatar through a card reading that settles the chosen virtue. Ordinary states handle
 * the talk before and after; in between, a nonzero stage hands control to readingStep, a knockout
 * among eight virtues. Winners of one stage are copied into slots for the next, so 4 + 2 + 1 = 7
 * questions leave one. The result goes into ChosenVirtue, from which the reveal reads it, and
 * CreationDone then closes off the whole talk.
 */
#include "talk/dialogues/GypsyConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/dialogues/GypsyQuestions.h"

#include <algorithm>

namespace {

// The two answers of each question come back as these states. They are consumed by readingStep and
// have no case in step, so new dialogue states must not reuse 10 or 11.
constexpr std::int32_t ChooseLow = 10;
constexpr std::int32_t ChooseHigh = 11;
constexpr std::int32_t Reveal = 13;
// Tells shot to leave the camera's pitch alone; it is compared, never applied.
constexpr std::int32_t KeepPitch = 1000;

struct VirtueLines {
    const char* virtue;
    const char* stats;   // null: no promised stats
};

// The index is the virtue's number throughout: in slots, in the question lookup and in
// ChosenVirtue. Reordering the rows would reveal a different virtue from the one that won.
constexpr VirtueLines Virtues[8] = {
    {"Honesty guides thee. Thou shalt walk the path of the mage.", "Thy mind shall be keener for it."},
    {"Compassion guides thee. Thou shalt walk the path of the bard.", "Thy hands shall be quicker for it."},
    {"Valor guides thee. Thou shalt walk the path of the fighter.", "Thine arm shall be stronger for it."},
    {"Justice guides thee. Thou shalt walk the path of the druid.", "Thy mind and thy hands shall be sharper for it."},
    {"Sacrifice guides thee. Thou shalt walk the path of the tinker.", "Thine arm and thy hands shall be surer for it."},
    {"Honor guides thee. Thou shalt walk the path of the paladin.", "Thine arm and thy mind shall be greater for it."},
    {"Spirituality guides thee. Thou shalt walk the path of the ranger.",
     "Thine arm, thy hands and thy mind shall all grow for it."},
    {"Humility guides thee. Thou shalt walk the path of the shepherd.", nullptr},
};

constexpr const char* Prepared = "I am prepared.";
constexpr const char* HowPrepare = "How should I prepare?";
constexpr const char* WhatJourney = "What journey dost thou speak of?";
constexpr const char* NotYet = "Not yet.";

} // namespace

// Stage 0 means that no reading is running; step relies on it to reach its ordinary states.
GypsyConversationProcess::GypsyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("GypsyConversationProcess");
    init({Npc});
    stage = 0;
    randomCamera = 0;
}

void GypsyConversationProcess::says(const char* text, std::int32_t gesture)
{
    sayLine(getParticipant(0), text, gesture);
}

// Sets up a whole shot at once and does nothing without a camera. The last argument is a mask of
// bits to clear, not a value to store: flags of 0x34 with a mask of 0x30 become 0x04.
void GypsyConversationProcess::shot(std::int32_t mode, float near, float second, std::int32_t angleOffset,
                                    std::int32_t pitch, std::int32_t clearedFlags)
{
    if (!currentCamera)
        return;
    currentCamera->shotMode = mode;
    currentCamera->setShot(near, second);
    currentCamera->angleOffset = angleOffset;
    if (pitch != KeepPitch)
        currentCamera->pitch = pitch;
    currentCamera->shotFlags &= ~clearedFlags;
}

void GypsyConversationProcess::lineShotMode(std::int32_t mode)
{
    if (currentCamera)
        currentCamera->shotMode = mode;
}

void GypsyConversationProcess::offerAndFrame()
{
    offerChoices();
    lineShotMode(2);
}

// Shared by the first greeting and the return in state 14. Being prepared and asking about the
// journey both lead to state 5, where the journey is explained.
void GypsyConversationProcess::offerJourneyChoices()
{
    addChoice(5, avatarRecord(), Prepared);
    addChoice(6, avatarRecord(), HowPrepare);
    addChoice(5, avatarRecord(), WhatJourney);
    addChoice(7, avatarRecord(), NotYet);
    offerAndFrame();
}

// Puts the eight virtues into slots in random order and resets the knockout. It asks nothing
// itself: the next step finds stage 1 and puts the first question.
void GypsyConversationProcess::beginReading()
{
    startTableCamera(TableTag, 1, 0);
    stage = 1;
    answersInStage = 0;
    bool placed[8] = {};
    int filled = 0;
    // Draws that repeat a virtue are thrown away, so the number of draws is capped to keep bad
    // luck from holding up the step.
    for (int draw = 0; draw < MaxDraws && filled < 8; ++draw) {
        const int v = randomBelow(8);
        if (v < 0 || v > 7 || placed[v])
            continue;
        placed[v] = true;
        slots[filled++] = v;
    }
    // Fills what the draws left open, in ascending order. Had they produced only 3 and 5, the rest
    // would be 0, 1, 2, 4, 6, 7. Each virtue thus stands in slots exactly once.
    for (int v = 0; v < 8 && filled < 8; ++v) {
        if (!placed[v])
            slots[filled++] = v;
    }
}

// Asks about the virtues in two slots. Questions are looked up with the smaller number first, so
// slots holding 5 and 2 ask for (2, 5) and set pairLow to 2 and pairHigh to 5. On a bad slot or a
// missing question it returns without offering choices, which the caller detects from the state.
void GypsyConversationProcess::askVirtuePair(int slotA, int slotB)
{
    if (slotA < 0 || slotA > 7 || slotB < 0 || slotB > 7)
        return;
    const GypsyQuestion* q = gypsyQuestion(std::min(slots[slotA], slots[slotB]), std::max(slots[slotA], slots[slotB]));
    if (!q)
        return;
    pairLow = std::min(slots[slotA], slots[slotB]);
    pairHigh = std::max(slots[slotA], slots[slotB]);
    showCards(pairLow, pairHigh);
    choicePromptLine = makeLine(getParticipant(0), q->question, -1, 0);
    choices.addChoice(ChooseLow).setChoiceLine(makeLine(avatarRecord(), q->lowAnswer, -1, 0));
    choices.addChoice(ChooseHigh).setChoiceLine(makeLine(avatarRecord(), q->highAnswer, -1, 0));
    offerChoices();
}

// Records an answer, if there is one, and asks the next question. Returns true while the reading
// uses up the step, and false once the winner is known, so that step can go on with the reveal.
bool GypsyConversationProcess::readingStep(std::int32_t current)
{
    // On the first call the state is still the one that began the reading, so nothing is recorded.
    // The answer refers to the pair last asked, which pairLow and pairHigh still hold.
    if ((current == ChooseLow || current == ChooseHigh) && answersInStage < 4)
        winners[answersInStage++] = current == ChooseLow ? pairLow : pairHigh;
    // A question that cannot be asked ends the talk rather than stepping it again.
    auto ask = [this](int a, int b) {
        askVirtuePair(a, b);
        if (getState() != ChoiceState)
            end();
        return true;
    };
    if (stage == 1) {
        // Slot n meets slot n + 4: 0 with 4, 1 with 5, 2 with 6, 3 with 7. After the fourth answer
        // the code runs on into stage 2 within the same call, so its first question follows
        // without an extra step.
        if (answersInStage < 4)
            return ask(answersInStage, answersInStage + 4);
        std::copy(winners, winners + 4, slots);
        stage = 2;
        answersInStage = 0;
    }
    if (stage == 2) {
        // The four winners now occupy slots 0 to 3 and meet as 0 with 2 and 1 with 3.
        if (answersInStage < 2)
            return ask(answersInStage, answersInStage + 2);
        // The finalists must be copied before answersInStage returns to 0, since the final answer
        // overwrites winners[0].
        std::copy(winners, winners + 2, slots);
        stage = 3;
        answersInStage = 0;
    }
    if (answersInStage == 0)
        return ask(0, 1);
    const int winner = winners[0];
    // Must be cleared before the reveal; otherwise the following step would enter the reading
    // again.
    stage = 0;
    endTableCamera();
    // The winning card stays on the side where it lay in the last pair; -1 stands in place of the
    // losing one.
    if (winner == pairLow)
        showCards(winner, -1);
    else
        showCards(-1, winner);
    GlobalFlags::set(ChosenVirtue, static_cast<std::uint8_t>(winner));
    if (NPCRecord* avatar = avatarRecord()) {
        avatar->setStrength(0);
        avatar->setDexterity(0);
        avatar->setIntelligence(0);
    }
    then(Reveal);
    return false;
}

bool GypsyConversationProcess::step(std::int32_t current)
{
    NPCRecord* gypsy = getParticipant(0);
    // Comes before everything else, so after the reading is complete no state can start it again.
    // States 1 and 2 still get a line; others end silently.
    if (getFlag(CreationDone)) {
        if (current == 2)
            sayLineUnstaged(gypsy, "The cards turn, the candles burn, the road is long...");
        else if (current == 1)
            says("Why dost thou linger? Hurry to Esterwold, the portal waits.");
        end();
        return true;
    }
    if (stage != 0 && readingStep(current))
        return true;
    // Uses getState() and not current, because readingStep may just have moved on to Reveal while
    // current still holds the last answer, 10 or 11.
    switch (getState()) {
    case 1:
        says("Welcome, traveller. Sit with me a while.", 124);
        end();
        return true;
    case 2:
        sayLineUnstaged(gypsy, "The cards turn, the candles burn, the road is long...");
        end();
        return true;
    case 100:
        sayLineUnstaged(gypsy, "Welcome, welcome. The cards have waited for thee.");
        end();
        return true;
    case 101:
        // An avatar who put the reading off before skips the long greeting and gets the same four
        // choices through state 14.
        if (getFlag(PutOff)) {
            says("Thou hast come back. Art thou prepared now?", 124);
            then(14);
            return true;
        }
        says("Greetings, Avatar. I have waited long for thee.", 124);
        shot(7, 250.0f, 120.0f, 0, -10, 0x10);
        says("Thy greatest challenge lies before thee.", 121);
        lineShotMode(0);
        says("It is the final battle for the world itself.", 119);
        lineShotMode(0);
        says("If thou takest this journey,", 117);
        addGesture(gypsy, 120, 0);
        lineShotMode(0);
        says("thou shalt never return to the land thou knowest.", 123);
        // Written out because this shot also sets distance and shot6Angle, which shot does not
        // touch.
        if (currentCamera) {
            currentCamera->shotMode = 6;
            currentCamera->distance = 120.0f;
            currentCamera->angleOffset = 30;
            currentCamera->pitch = -10;
            currentCamera->shot6Angle = 60;
            currentCamera->shotFlags &= ~0x34;
        }
        says("Art thou prepared?", 120);
        lineShotMode(0);
        offerJourneyChoices();
        return true;
    case 14:
        offerJourneyChoices();
        return true;
    case 5:
        says("Thou hast long been the saviour of this world.", 119);
        shot(2, 150.0f, 100.0f, 0, -10, 0x10);
        says("Eight journeys thou hast made before this one.");
        shot(2, 150.0f, 100.0f, 0, -10, 0x30);
        says("This time thou must finish the task.", 119);
        shot(6, 150.0f, 100.0f, 0, -10, 0x30);
        if (currentCamera)
            currentCamera->shot6Angle = -20;
        says("Thy future lies upon another path.", 117);
        lineShotMode(0);
        says("Hast thou mastered fighting, swimming and the use of thy pack?");
        lineShotMode(0);
        addChoice(8, avatarRecord(), "I am ready.");
        addChoice(9, avatarRecord(), "What future path?");
        addChoice(7, avatarRecord(), "I am not ready yet.");
        offerAndFrame();
        return true;
    case 6:
    case 9:
        // Both states share their ending but not their choices: 6 leads on to state 5, while 9,
        // reached from 5, goes straight to the reading in 8.
        if (current == 6) {
            says("Search this forest first.");
            shot(2, 150.0f, 100.0f, 30, KeepPitch, 0x30);
            says("Learn to swim and to fight here, where it is safe.", 121);
        } else {
            says("That I cannot see.", 123);
            shot(2, 150.0f, 100.0f, 30, KeepPitch, 0x30);
            says("I only know it to be true.", 121);
        }
        lineShotMode(0);
        says("Art thou ready?", 122);
        lineShotMode(0);
        if (current == 6) {
            addChoice(5, avatarRecord(), WhatJourney);
            addChoice(5, avatarRecord(), Prepared);
        } else {
            addChoice(8, avatarRecord(), Prepared);
        }
        addChoice(7, avatarRecord(), NotYet);
        offerAndFrame();
        return true;
    case 7:
        says("I understand.", 121);
        shot(2, 150.0f, 100.0f, 0, KeepPitch, 0x30);
        // Remembered so that state 101 greets the avatar as someone returning.
        setFlag(PutOff);
        says("Come back to me when thou art ready.");
        lineShotMode(0);
        end();
        return true;
    case 8:
        says("Then let the reading begin.", 121);
        shot(8, 140.0f, 100.0f, -30, -10, 0x10);
        says("I shall ask thee seven questions.", 119);
        lineShotMode(2);
        says("Thine answers decide how thy journey begins.", 117);
        lineShotMode(2);
        then(12);
        return true;
    case 12:
        beginReading();
        return true;
    case Reveal: {
        const int virtue = GlobalFlags::get(ChosenVirtue);
        // The range check protects the table lookup; with a value outside 0 to 7 the virtue lines
        // are left out and the talk goes on. Humility has no second line, hence the null test.
        if (virtue >= 0 && virtue < 8) {
            says(Virtues[virtue].virtue);
            if (Virtues[virtue].stats)
                says(Virtues[virtue].stats);
        }
        says("A chest of supplies for thy path waits for thee in the tower.");
        says("Good luck, Avatar.", 117);
        addGesture(gypsy, 122, 0);
        then(15);
        return true;
    }
    case 15:
        triggerItem(gypsy, 1);
        says("Seek out Lord Harrowmere; he will guide thee further.");
        then(16);
        return true;
    case 16:
        says("Go now to Esterwold.");
        lineShotMode(2);
        // Set in the last state, not at the reveal, so the closing lines in states 15 and 16 are
        // not cut off by the test at the top of step.
        setFlag(CreationDone);
        addJournalEntry(makeUiLine("The seer at her table sent me to Lord Harrowmere."), true);
        end();
        return true;
    default:
        return false;
    }
}
