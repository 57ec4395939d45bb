/*
 * Runs a fortune teller's talk as numbered steps, where each step speaks and then goes on to
 * another step, offers choices or ends. Step 1 holds the talk in her shop and picks one of three
 * branches from the story flags: 18 before her father's death, 19 after it, 23 once the shrine is
 * cleansed. Step 2 picks a short remark from the same flags. The fortune belongs to the first
 * branch alone: step 9 calls reading(), its yes leads to step 10 and fortune(), and that goes on
 * to the husband talk in step 20.
 */
#include "talk/dialogues/IrinaConversationProcess.h"

#include "core/Random.h"

namespace {

// Set at the end of step 24 and read in step 23, so that the apology is made once and later visits
// get a short refusal.
constexpr int Apologised = 379;
constexpr int LeaderJournal = 616;

constexpr const char* WhatDoYouDo = "What do you do?";
constexpr const char* NotMarrying = "I'm not looking to get married.";
constexpr const char* SigilAndMantra = "Where are the sigil and the mantra?";
constexpr const char* HowFortuneTeller = "How did you become a fortune teller?";
constexpr const char* Goodbye = "Thank you, goodbye.";
constexpr const char* WhatWillYouDo = "What will you do?";
constexpr const char* Condolences = "He was a good man. My condolences.";
constexpr const char* MayIHaveFortune = "May I have my fortune told?";

// Her ten fortunes of the day: what she says and the journal's note of it.
struct Fortune {
    const char* said;
    const char* noted;
};
// The first five entries are good and the next five are their opposites in the same order: entry 0
// promises strength, entry 5 weakness. The number of entries has to match the bound used in
// fortune().
constexpr Fortune Fortunes[] = {
    {"Today you will feel strong as an ox.", "Irina foretold a day of great strength."},
    {"Today your magic will flow freely.", "Irina foretold a day of strong magic."},
    {"Today your hands will be quick and sure.", "Irina foretold a day of great dexterity."},
    {"Today your wounds will heal quickly.", "Irina foretold a day of quick healing."},
    {"Today you will not tire.", "Irina foretold a day of great stamina."},
    {"Today you will feel weak as a kitten.", "Irina foretold a day of weakness."},
    {"Today your magic will fail you.", "Irina foretold a day of failing magic."},
    {"Today you will stumble and fall.", "Irina foretold a day of poor balance."},
    {"Today your wounds will not close.", "Irina foretold a day of slow healing."},
    {"Today you will tire quickly.", "Irina foretold a day of little stamina."},
};

} // namespace

IrinaConversationProcess::IrinaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("IrinaConversationProcess");
    init({Npc});
}

// Judges the avatar's karma by avatarMana() alone and ends in a menu, so a step that calls this
// has nothing to add. The yes leads to step 10, which tells the fortune.
void IrinaConversationProcess::reading()
{
    says(Npc, "I tell fortunes. I know what others do not.");
    const int mana = avatarMana();
    // Both limits belong to the middle band: 41 is very high, 40 and 20 are normal, 19 is very
    // low.
    if (mana > HighKarma) {
        says(Npc, "Your karma is very high. You are a great magic user. Shall I tell your fortune?");
    } else if (mana >= LowKarma) {
        says(Npc, "Your karma is normal. You cast a few spells.");
        says(Npc, "Shall I tell your fortune?");
    } else {
        says(Npc, "Your karma is very low. You cast little magic.");
        says(Npc, "Shall I tell your fortune?");
    }
    addChoice(10, nullptr, "Yes, thank you.");
    addChoice(8, nullptr, "No, thank you.");
    offerChoices();
}

// Speaks one entry of the table and writes its note in the journal. The good or bad day is told in
// words only; no value of the avatar is changed here.
void IrinaConversationProcess::fortune()
{
    // The 10 is the length of Fortunes written out. If the table is shortened and this is not, the
    // index can run past its end; if it is lengthened, the new entries are not drawn.
    const Fortune& f = Fortunes[randomBelow(10)];
    says(Npc, f.said);
    journal(f.noted);
    then(20);
}

bool IrinaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The place is tested before the story flags, so outside the shop she gives the same
        // invitation in every stage of the story and the talk ends there.
        if (!isNpcInArea(getParticipant(0), ShopArea)) {
            saysUnstaged(Npc, "Come to my shop, stranger, and I will tell your fortune.", true);
            end();
        } else if (getFlag(SacrificeCleansed)) {
            then(23);
        } else {
            // Reached with the shrine not yet cleansed, so only her father's death is left to tell
            // the two remaining branches apart.
            then(getFlag(RomBaroDied) ? 19 : 18);
        }
        return true;
    case 2:
        // Here the death is tested first, unlike in step 1. While RomBaroDied is clear the remark
        // is that of step 17, whatever SacrificeCleansed says.
        if (!getFlag(RomBaroDied)) {
            then(17);
        } else if (getFlag(SacrificeCleansed)) {
            saysUnstaged(Npc, "Wait, stranger! I need to talk to you.", true);
            end();
        } else {
            then(16);
        }
        return true;
    case 17:
        saysUnstaged(Npc, "Such a beautiful man.", true);
        end();
        return true;
    case 16:
        says(Npc, "Oh, father, my dear father!");
        end();
        return true;
    case 18:
        says(Npc, "I love tall blond strangers.");
        addChoice(4, nullptr, "Who are you?");
        addChoice(5, nullptr, WhatDoYouDo);
        addChoice(21, nullptr, "Goodbye, miss.");
        offerChoices();
        return true;
    case 21:
        says(Npc, "Leaving so soon? Come back to me.");
        end();
        return true;
    case 4:
        says(Npc, "I am the Rom Baro's daughter.");
        says(Npc, "His unmarried daughter.");
        addChoice(5, nullptr, WhatDoYouDo);
        addChoice(7, nullptr, "You're quite attractive.");
        addChoice(8, nullptr, "Uh oh. I think I'll be going.");
        offerChoices();
        return true;
    case 7:
        says(Npc, "Why, thank you.");
        then(9);
        return true;
    case 5:
        // Asking what she does and paying her a compliment meet in step 9; the compliment only
        // adds her thanks on the way.
        then(9);
        return true;
    case 9:
        reading();
        return true;
    case 10:
        fortune();
        return true;
    case 20:
        says(Npc, "I am looking for a husband.");
        says(Npc, "One who will give me all I want.");
        says(Npc, "Perhaps you?");
        // From here steps 11, 12, 27 and 28 lead to one another, each leaving out the question it
        // has just answered. None of them leads back to 10, so one talk gives one fortune.
        addChoice(27, nullptr, NotMarrying);
        addChoice(11, nullptr, SigilAndMantra);
        addChoice(12, nullptr, HowFortuneTeller);
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 11:
        says(Npc, "I know nothing of such things. Ask Morganna.");
        addChoice(27, nullptr, NotMarrying);
        // The question about Morganna is offered only here, because this answer is the one that
        // brings up her name.
        addChoice(28, nullptr, "Who is Morganna?");
        addChoice(12, nullptr, HowFortuneTeller);
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 12:
        says(Npc, "My grandmother trained me.");
        addChoice(27, nullptr, NotMarrying);
        addChoice(11, nullptr, SigilAndMantra);
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 27:
        says(Npc, "That is fine. You can give me things anyway.");
        addChoice(12, nullptr, HowFortuneTeller);
        addChoice(11, nullptr, SigilAndMantra);
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 28:
        says(Npc, "Morganna is old, and her sight has faded.");
        says(Npc, "She cannot do what I can.");
        addChoice(27, nullptr, NotMarrying);
        addChoice(12, nullptr, HowFortuneTeller);
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 19:
        says(Npc, "My father sacrificed his life to help you.");
        // This first choice is a dead end: step 22 closes the talk, so an avatar who picks it does
        // not hear in this talk that she will lead her people.
        addChoice(22, nullptr, "It was your father's destiny. He saved your people.");
        addChoice(6, nullptr, WhatWillYouDo);
        addChoice(13, nullptr, Condolences);
        offerChoices();
        return true;
    case 22:
        says(Npc, "I will not hear your justifications. You are selfish.");
        end();
        return true;
    case 6:
        says(Npc, "I will lead the gypsies in his place.");
        // Steps 6 and 13 offer each other, so this line can run several times in one talk;
        // journalOnce() is used for that reason, unlike the plain journal() for the fortunes.
        journalOnce(LeaderJournal, "Irina will lead the gypsies in her father's place.");
        addChoice(14, nullptr, MayIHaveFortune);
        addChoice(13, nullptr, Condolences);
        addChoice(8, nullptr, "I am sorry for your loss. Farewell.");
        offerChoices();
        return true;
    case 13:
        says(Npc, "I want no pity.");
        addChoice(6, nullptr, WhatWillYouDo);
        addChoice(14, nullptr, MayIHaveFortune);
        addChoice(8, nullptr, "I am sorry for your loss.");
        offerChoices();
        return true;
    case 14:
        // The fortune is offered in steps 6 and 13 but refused here: after the death and before
        // the cleansing no step leads to reading().
        says(Npc, "I read nothing for the one who caused my father's death. Go, before I curse you!");
        end();
        return true;
    case 23:
        if (getFlag(Apologised)) {
            says(Npc, "I have no time to talk.");
            end();
        } else {
            then(26);
        }
        return true;
    case 26:
        says(Npc, "I am too tired to read your fortune, but I must apologise.");
        addChoice(24, nullptr, "Apologise for what?");
        // Declining the apology does not avoid it: step 25 contradicts the avatar and goes on to
        // 24, the same step the other question leads to.
        addChoice(25, nullptr, "There is no need to apologise.");
        addChoice(8, nullptr, Goodbye);
        offerChoices();
        return true;
    case 25:
        says(Npc, "There is a need.");
        then(24);
        return true;
    case 24:
        says(Npc, "I was rude to you.");
        says(Npc, "My father's sacrifice showed me there is more than gain and property.");
        says(Npc, "From now on I will help others.");
        // Only hearing the apology sets the flag. An avatar who says goodbye in step 26 leaves it
        // clear and is offered the apology again on the next visit.
        setFlag(Apologised);
        end();
        return true;
    default:
        return false;
    }
}
