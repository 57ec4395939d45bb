/*
 * Runs a shrine's talk as a state machine whose state numbers come from the member's Script, so
 * step() compares against fields where a switch would need constants. Entry 1 serves the player,
 * while entries 100 and 101 serve the cleansing sequence. Both mantra questions go through
 * askMantra(), and both wrong answers through wrongMantra(). An advancement passes from
 * chooseAdvancement() through one of four consecutive states to advance(), which sets the cleansed
 * flag that later player talks branch on.
 */
#include "talk/dialogues/ShrineConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

namespace {

constexpr int AidTriggerFlag = 765;
constexpr int AdvancementMana = 10;
constexpr int AdvancementHitPoints = 10;

} // namespace

// The process keeps a reference to the Script, not a copy, so the Script must outlive it; the
// members pass static constants. The one NPC given to init() is the participant 0 that speaks the
// shrine's lines.
ShrineConversationProcess::ShrineConversationProcess(const Script& shrine, Item* item, Item* other, std::int32_t a,
                                                     std::int32_t b)
    : ConversationProcess(item, other, a, b), script(shrine)
{
    setName(shrine.className);
    init({shrine.npc});
}

void ShrineConversationProcess::shrineSays(const char* text)
{
    say(makeLine(getParticipant(0), text, -1, 0), -1, 0, 0, 1, 100);
}

void ShrineConversationProcess::signal(std::uint32_t bit)
{
    // The bit is OR-ed in, so flags already on the item stay set. Without an item the signal is
    // dropped.
    if (Item* shrine = npcItem.get())
        shrine->setFlagWord(shrine->flags() | bit);
}

// Both outcomes are state numbers, which lets the player's talk and the cleansing sequence share
// this question and still continue differently.
void ShrineConversationProcess::askMantra(std::int32_t right, std::int32_t wrong)
{
    NPCRecord* shrine = getParticipant(0);
    requestTypedAnswer(makeLine(shrine, script.mantraPrompt, -1, 0), makeLine(shrine, script.mantra, -1, 0),
                       TypedEntryValue, right, wrong);
}

const char* ShrineConversationProcess::text(const char* own, const char* shared)
{
    return own ? own : shared;
}

// Only speaks; the caller must still end the talk and, in the cleansing sequence, signal the item.
void ShrineConversationProcess::wrongMantra()
{
    if (getFlag(script.cleansedFlag)) {
        shrineSays(text(script.forgotten, "That is not my mantra. It seems thou hast forgotten it."));
        return;
    }
    // The first failure line decides: if it is null the shared answer is used, and a second line
    // alone would not be said.
    if (!script.failureLines[0]) {
        shrineSays("Thou dost lack this virtue. Return when thou knowest my mantra.");
        return;
    }
    for (const char* line : script.failureLines) {
        if (line)
            shrineSays(line);
    }
}

void ShrineConversationProcess::chooseAdvancement()
{
    NPCRecord* avatar = avatarRecord();
    const bool low[3] = {getStrengthLevel(avatar) < MaxLevel, getDexterityLevel(avatar) < MaxLevel,
                         getIntelligenceLevel(avatar) < MaxLevel};
    const int lowCount = low[0] + low[1] + low[2];
    if (lowCount == 0) {
        // This addition is separate from the one in advance(), so with all three attributes at the
        // top maximum mana is raised by 10 twice.
        avatar->addMaxMana(AdvancementMana);
        then(script.strength + 3);
        return;
    }
    // With a single attribute left there is nothing to ask. If only dexterity is low and strength
    // is state 6, the talk goes straight to state 7.
    if (lowCount == 1) {
        then(script.strength + (low[0] ? 0 : low[1] ? 1 : 2));
        return;
    }
    choicePromptLine =
        makeLine(getParticipant(0), text(script.attributeQuestion, "In which attribute wilt thou advance?"), -1, 0);
    constexpr const char* names[3] = {"Strength", "Dexterity", "Intelligence"};
    // The choice value is the state to enter, so skipping a topped attribute must not shift the
    // others: with strength at 6, intelligence stays 8 even when dexterity is left out.
    for (int i = 0; i < 3; ++i) {
        if (low[i])
            choices.addChoice(script.strength + i).setChoiceLine(makeLine(avatar, names[i], -1, 0));
    }
    // The current state is saved before ChoiceState overwrites it; swapping these two lines would
    // lose it.
    returnState = state;
    state = ChoiceState;
    presentChoices(avatar);
}

void ShrineConversationProcess::advance(std::int32_t which)
{
    NPCRecord* avatar = avatarRecord();
    // The flag is set here, not when the mantra is accepted, so the shrine counts as cleansed only
    // once an advancement is granted.
    setFlag(script.cleansedFlag);
    signal(TurnOver);
    avatar->addMaxMana(AdvancementMana);
    avatar->addMaxHitPoints(AdvancementHitPoints);
    switch (which) {
    case 0:
        avatar->raiseStrength(1);
        shrineSays("Thy strength hath increased.");
        break;
    case 1:
        avatar->raiseDexterity(1);
        shrineSays("Thy dexterity hath increased.");
        break;
    case 2:
        avatar->raiseIntelligence(1);
        shrineSays("Thine intelligence hath increased.");
        break;
    default:
        shrineSays("Thou hast gained karma.");
    }
    then(script.release);
}

// The first matching branch wins, so a Script must keep its states distinct and clear of 1, 100
// and 101. A false result means that the number belongs to no state here.
bool ShrineConversationProcess::step(std::int32_t current)
{
    TalkWorld& world = TalkWorld::get();
    const Script& s = script;
    if (current == 1) {
        const Item* shrine = npcItem.get();
        // Comparing with the whole mask requires both bits; a plain non-zero test would also
        // accept one of them.
        if (shrine && (shrine->flags() & TriggerOnly) == TriggerOnly) {
            avatarAlreadyHeld = 1;
            triggerItem(getParticipant(0), 2);
            end();
        } else {
            randomCamera = 1;
            holdParticipants();
            then(s.playerMantra);
        }
    } else if (current == s.playerMantra) {
        askMantra(s.playerRight, s.playerWrong);
    } else if (current == s.playerRight) {
        then(getFlag(s.cleansedFlag) ? s.offer : s.aid);
    } else if (current == s.playerWrong) {
        wrongMantra();
        end();
    } else if (current == s.offer) {
        // As with the failure lines, the first entry decides between the member's own lines and
        // the shared one.
        if (s.restoredLines[0]) {
            for (const char* line : s.restoredLines) {
                if (line)
                    shrineSays(line);
            }
            shrineSays("Dost thou wish to perform the ritual of restoration?");
        } else {
            shrineSays("Thou hast restored me. Dost thou wish to perform the ritual of restoration?");
        }
        addChoice(s.words, nullptr, "Yes.");
        addChoice(s.parting, nullptr, "No");
        offerChoices();
    } else if (current == s.parting) {
        shrineSays(text(s.farewell, "Go then, and walk ever in virtue."));
        end();
    } else if (current == s.words) {
        requestTypedAnswer(makeLine(getParticipant(0), "Speak the words of restoration.", -1, 0),
                           makeUiLine(RestorationWords), TypedEntryValue, s.wordsRight, s.wordsWrong);
    } else if (current == s.wordsRight) {
        // The ritual needs both a registered callback and a live item; if either is absent the
        // talk just ends.
        if (world.startRestoration && npcItem.get())
            world.startRestoration(npcItem.get());
        end();
    } else if (current == s.wordsWrong) {
        // The counter is compared before it is incremented: 0 and 1 lead to another try, and 2,
        // the third failure, ends the talk. It lives in the process, so a new talk starts from 0.
        if (failedRestorations++ < RestorationAttempts - 1) {
            shrineSays("The words were not spoken. Concentrate, and speak them again.");
            then(s.words);
        } else {
            shrineSays(text(s.learnTheWords, "Learn the words of restoration, then return to me."));
            end();
        }
    } else if (current == s.aid) {
        for (const char* line : s.aidLines) {
            if (line)
                shrineSays(line);
        }
        if (s.instructionSpell >= 0) {
            if (NPCRecord* avatar = avatarRecord())
                avatar->learnSpell(s.instructionSpell);
        }
        if (s.instructionJournal)
            addJournalEntryOnce(s.instructionJournalGuard, makeUiLine(s.instructionJournal), false);
        // When afterAid is 0, the guard on the next branch keeps state 0 from being taken for it.
        then(s.afterAid);
    } else if (s.afterAid != 0 && current == s.afterAid) {
        // The flag number is shared by all members, so trigger script 3 runs from here once,
        // whichever shrine gets there first.
        if (!getFlag(AidTriggerFlag)) {
            setFlag(AidTriggerFlag);
            triggerItem(getParticipant(0), 3);
        }
        end();
    } else if (current == 100) {
        holdParticipants();
        then(s.cleansingMantra);
    } else if (current == s.cleansingMantra) {
        randomCamera = 1;
        askMantra(s.cleansingRight, s.cleansingWrong);
    } else if (current == s.cleansingRight) {
        // Acceptance raises MantraAccepted alone; TurnOver follows from advance(), after entry
        // 101.
        signal(MantraAccepted);
        avatarAlreadyHeld = 1;
        if (s.journal)
            addJournalEntry(makeUiLine(s.journal), false);
        end();
    } else if (current == s.cleansingWrong) {
        wrongMantra();
        // TurnOver without MantraAccepted is what a wrong mantra leaves on the item in this turn.
        signal(TurnOver);
        end();
    } else if (current == 101) {
        cameraHold = 1;
        shrineSays("Thou hast earned an advancement.");
        chooseAdvancement();
    } else if (current >= s.strength && current <= s.strength + 3) {
        advance(current - s.strength);
    } else if (current == s.release) {
        if (world.releaseCameraHold)
            world.releaseCameraHold();
        end();
    } else {
        return false;
    }
    return true;
}
