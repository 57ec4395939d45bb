/*
 * Holds separate talks with one NPC, picked by flags and by the state the talk starts in. States 1
 * and 2 lead to a farewell, to talk of the moons or to silence. State 100 opens the shield scene,
 * which runs from 11 through a question on magic and one on the ritual, then leaves by 26 or 27.
 * CaughtWithShield keeps that scene from playing twice.
 */
#include "talk/dialogues/SelineConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int SpiritualityCleansed = 222;
constexpr int KnowsRestorationRitual = 329;
constexpr int ShieldQuestDone = 381;
constexpr int CaughtWithShield = 515;

// These are states of the same switch as the bare numbers, so a new one must avoid both sets:
// Teach is 13, and 14 to 16 are the farewell answers. A number used twice would be a duplicate
// case label and would not compile.
constexpr std::int32_t Moons = 20;
constexpr std::int32_t GoodLuck = 21;
constexpr std::int32_t Warrior = 18;
constexpr std::int32_t Spells = 17;
constexpr std::int32_t KnowsRitual = 19;
constexpr std::int32_t Teach = 13;
constexpr const char* NeedToGo = "I need to go. Goodbye.";

} // namespace

SelineConversationProcess::SelineConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("SelineConversationProcess");
    init({Npc});
}

bool SelineConversationProcess::step(std::int32_t current)
{
    NPCRecord* seline = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Presents the choices itself, so it must be the last call of a state that asks about the
    // ritual.
    const auto ritualQuestion = [this] {
        addChoice(KnowsRitual, nullptr, "Yes, I use it all the time.");
        addChoice(Teach, nullptr, "No, I am not familiar with it.");
        offerChoices();
    };
    // Only adds its two answers and leaves offerChoices to the caller, which lets state 11 put a
    // third reply beside them.
    const auto magicQuestion = [this] {
        addChoice(Warrior, nullptr, "No, I prefer the warrior's arts.");
        addChoice(Spells, nullptr, "Yes, I still know a few spells.");
    };
    switch (current) {
    case 1:
    case 2:
        // The cleansed shrine is tested first, so the farewell wins when both flags are set. Then
        // state 1 gives the full scene at 5 and state 2 the single line at 4. With neither flag
        // the talk ends unspoken.
        if (getFlag(SpiritualityCleansed))
            then(current == 1 ? 5 : 4);
        else if (getFlag(ShieldQuestDone))
            then(Moons);
        else
            end();
        return true;
    case 4:
        sayLineUnstaged(seline, "Hello, old friend!");
        end();
        return true;
    case 5:
        sayVoiced(seline, "As I promised, we meet again, old companion.");
        sayVoiced(seline, "Do you remember the battles we fought together?");
        sayVoiced(seline, "I wish we could share this last adventure, but our roles part us.");
        sayVoiced(seline, "Keep honesty close to you.");
        addChoice(14, nullptr, "Goodbye, my friend.");
        addChoice(16, nullptr, "I will miss you, Seline.");
        addChoice(15, nullptr, "Do not get sentimental on me.");
        offerChoices();
        return true;
    case 14:
        sayVoiced(seline, "Goodbye, and good luck.");
        end();
        return true;
    case 15:
        sayVoiced(seline, "Strong and silent to the end. Goodbye.");
        end();
        return true;
    case 16:
        sayVoiced(seline, "And I you. Good luck.");
        end();
        return true;
    case Moons:
        sayVoiced(seline, "I hope your quest goes well. Vezereve is getting better.");
        sayVoiced(seline, "Have you heard how strangely the moons are behaving?");
        addChoice(23, nullptr, "No, what is happening?");
        addChoice(22, nullptr, "Yes, it is most odd.");
        addChoice(GoodLuck, nullptr, NeedToGo);
        offerChoices();
        return true;
    case GoodLuck:
        sayVoiced(seline, "Good luck to you.");
        end();
        return true;
    case 22:
        sayVoiced(seline, "Their orbits were always stable.");
        sayVoiced(seline, "Watch them through a telescope.");
        // Goodbye is the only reply here. The question about the cause, state 25, is offered only
        // to an avatar who said at 20 that he had not heard the news.
        addChoice(GoodLuck, nullptr, NeedToGo);
        offerChoices();
        return true;
    case 23:
        sayVoiced(seline, "Their orbits are changing, and the moons are drawing together.");
        sayVoiced(seline, "They may collide.");
        addChoice(GoodLuck, nullptr, NeedToGo);
        addChoice(25, nullptr, "What is causing it?");
        offerChoices();
        return true;
    case 25:
        sayVoiced(seline, "Nobody knows yet. The columns may be the cause.");
        sayVoiced(seline, "The ruler can tell you more. He has a telescope.");
        sayVoiced(seline, "Look at the moons after sunset.");
        addChoice(GoodLuck, nullptr, NeedToGo);
        offerChoices();
        return true;
    case 100:
        // A second start in this state ends at once, without a line.
        if (getFlag(CaughtWithShield)) {
            end();
            return true;
        }
        // Set before the scene starts rather than at its end, so a talk broken off halfway does
        // not begin again from here.
        setFlag(CaughtWithShield);
        then(11);
        return true;
    case 11:
        sayVoiced(seline, "You! What are you doing here?");
        sayVoiced(avatar, "I was sent for the shield, and you were not at home.");
        sayVoiced(seline, "Sent? By whom?");
        sayVoiced(avatar, "By Batista. She says you are sick.");
        sayVoiced(seline, "What else did she say?");
        sayVoiced(avatar, "That the two of you are close friends.");
        sayVoiced(seline, "Batista lies, like everyone in this town.");
        sayVoiced(avatar, "I need the shield for the sigil.");
        sayVoiced(seline, "Batista does have the Writ. Tydus gave it to her.");
        sayVoiced(seline, "The shield is yours to take, but it soaks up magic.");
        sayVoiced(seline, "Tell me, do you still use magic?");
        sayVoiced(avatar, "Why do you ask?");
        // This entry has no guard of its own. It relies on state 11 being entered only from 100,
        // which lets the scene through once.
        addJournalEntry(makeUiLine("Seline warned me: Batista lies, and the shield she wants soaks up magic."),
                        false);
        magicQuestion();
        // Added between magicQuestion and offerChoices, so the wish to leave is presented together
        // with the two answers on magic.
        addChoice(12, nullptr, "I really need to go. May I have the shield?");
        offerChoices();
        return true;
    case 12:
        sayVoiced(seline, "Not so quickly. Do you still use magic?");
        // The same question without the reply that led here, so the avatar cannot circle through
        // 12 and has to answer 18 or 17.
        magicQuestion();
        offerChoices();
        return true;
    case Spells:
        sayVoiced(seline, "Humility is a virtue, but you are as good a mage as any.");
        sayVoiced(seline, "New rituals have been found since you were last here. Do you know the Restore Ritual?");
        // Both answers on magic meet in this question; states 17 and 18 differ only in the words
        // before it.
        ritualQuestion();
        return true;
    case Warrior:
        sayVoiced(seline, "Even so, you should learn the new rituals. Do you know the Restore Ritual?");
        ritualQuestion();
        return true;
    case Teach:
        sayVoiced(seline, "The Restore Ritual restores your health and your mana.");
        sayVoiced(seline, "Meditate before a cleansed shrine, speak its mantra and ask for the ritual.");
        // The journal entry below repeats this incantation for the player to look up, so the two
        // texts must change together.
        sayVoiced(seline, "The shrine will ask for the incantation: kal vera sunt.");
        sayVoiced(seline, "Then the shrine will guide you.");
        sayVoiced(avatar, "Thank you, Seline.");
        sayVoiced(seline, "Take the shield, but beware of it.");
        sayVoiced(seline, "And beware of Batista.");
        // The flag and the journal entry are written whether or not there is an avatar record;
        // only learning the spell needs one, hence the null test.
        setFlag(KnowsRestorationRitual);
        if (avatar)
            avatar->learnSpell(RestoreRitual);
        addJournalEntry(makeUiLine("Seline taught me the Restore Ritual: before a cleansed shrine, speak its "
                                   "mantra, ask for the ritual and speak the incantation kal vera sunt."),
                        false);
        then(27);
        return true;
    // An avatar who claims to know the ritual gets the shield but no spell, no
    // KnowsRestorationRitual flag and no journal entry.
    case KnowsRitual:
        sayVoiced(seline, "Then I will not teach it to you.");
        sayVoiced(seline, "Take the shield. It is dangerous in the wrong hands. And beware of Batista.");
        then(26);
        return true;
    case 26:
    // Both endings of the shield scene share this body, so the item is triggered whichever answer
    // was given about the ritual, and before the talk is closed.
    case 27:
        triggerItem(seline, 1);
        end();
        return true;
    default:
        return false;
    }
}
