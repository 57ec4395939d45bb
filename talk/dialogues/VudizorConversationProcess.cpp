/*
 * Drives the talk from flags that follow the favour, the sigil and two cleansed shrines. Step 1
 * opens the long conversation, while 2 and 100 give a short greeting or, once the favour is
 * accepted, settle it. Replies are gathered by reply and the question helpers, and offerChoices
 * has to come after them. The favour is asked in 5 and accepted in 6; a later talk goes through 10
 * to 28, which hands over the crook, and on to 29.
 */
#include "talk/dialogues/VudizorConversationProcess.h"

namespace {

constexpr int HumilityCleansed = 164;
constexpr int VultureQuestReceived = 165;
constexpr int VultureQuestRefused = 166;
// Read here but not set, as is WolfQuestComplete; the favour counts as done only with both.
constexpr int VultureQuestComplete = 167;
constexpr int FirstVudizorConvo = 168;
constexpr int WolfQuestComplete = 212;
constexpr int SpiritualityCleansed = 222;
constexpr int KnowsHumilityMantra = 373;
constexpr int GotHumilitySigil = 412;
// These three guard journal notes and nothing else. The notes of steps 4, 5 and 6 use story flags
// as their guards instead.
constexpr int GlyphGuard = 677;
constexpr int ShrineGuard = 678;
constexpr int StoneGuard = 679;

constexpr std::int32_t Goodbye = 18;
constexpr const char* ThanksGoodbye = "Thank you. Goodbye.";
constexpr const char* WhereShrine = "Where has the shrine gone?";
constexpr const char* AskGlyph = "Do you know where the glyph is?";
constexpr const char* AskWhirlpools = "What about the whirlpools?";
constexpr const char* AskPromontory = "Where on the promontory?";

} // namespace

VudizorConversationProcess::VudizorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("VudizorConversationProcess");
    init({Npc});
}

void VudizorConversationProcess::says(const char* text, std::int32_t gesture)
{
    say(makeLine(getParticipant(0), text, -1, 0), gesture, 0, 0, 1, 100);
}

// Differs from says only in the fourth and fifth arguments of say: 1, 0 here against 0, 1 there.
void VudizorConversationProcess::remarks(const char* text, std::int32_t gesture)
{
    say(makeLine(getParticipant(0), text, -1, 0), gesture, 0, 1, 0, 100);
}

void VudizorConversationProcess::avatarSays(const char* text, std::int32_t gesture)
{
    say(makeLine(avatarRecord(), text, -1, 0), gesture, 0, 0, 1, 100);
}

// The gesture goes into the line itself here, whereas says hands it to say and gives makeLine -1.
// Both numbers have the same type, so a swap would compile: reply(7, 54, ...) means step 7 with
// gesture 54.
void VudizorConversationProcess::reply(std::int32_t next, std::int32_t gesture, const char* text)
{
    choices.addChoice(next).setChoiceLine(makeLine(avatarRecord(), text, gesture, 0));
}

// Adds the question only while the crook is not yet given and at least one task is open. With the
// wolf dead but the nest standing it is still offered; with both done it is dropped, because step
// 10 settles the rest.
void VudizorConversationProcess::sigilQuestion(std::int32_t gesture)
{
    if (!getFlag(GotHumilitySigil) && (!getFlag(WolfQuestComplete) || !getFlag(VultureQuestComplete)))
        reply(5, gesture, "Where is the sigil of this town?");
}

// Step 4 passes this same flag as its journal guard when it tells the mantra.
void VudizorConversationProcess::mantraQuestion(std::int32_t gesture)
{
    if (!getFlag(KnowsHumilityMantra))
        reply(4, gesture, "What is the mantra of humility?");
}

void VudizorConversationProcess::journalOnce(int guard, const char* text)
{
    addJournalEntryOnce(guard, makeUiLine(text), false);
}

// Closing menu shared by 27 and 29. The crook has been given in both cases, so the sigil question
// is left out.
void VudizorConversationProcess::offerHelp()
{
    says("Is there anything else I can help thee with?");
    reply(Goodbye, 54, "No, thank you. Goodbye.");
    reply(21, 100, WhereShrine);
    mantraQuestion(60);
    offerChoices();
}

bool VudizorConversationProcess::step(std::int32_t current)
{
    // Worked out afresh on each call, so a task finished between two talks is noticed.
    const bool bothTasks = getFlag(VultureQuestComplete) && getFlag(WolfQuestComplete);
    switch (current) {
    case 1:
        // Two flags decide each side. Cleansed: 20 if spirituality is cleansed too, otherwise 12.
        // Not cleansed: 27 with the crook in hand, otherwise 13, where the favour is still open.
        if (getFlag(HumilityCleansed))
            then(getFlag(SpiritualityCleansed) ? 20 : 12);
        else
            then(getFlag(GotHumilitySigil) ? 27 : 13);
        return true;
    case 2:
    case 100:
        // Splits like step 1, except that the uncleansed side asks whether the favour was
        // accepted. This is the only road to 10, and so to the crook; step 1 does not lead there.
        if (getFlag(HumilityCleansed))
            then(getFlag(SpiritualityCleansed) ? 19 : 15);
        else
            then(getFlag(VultureQuestReceived) ? 10 : 11);
        return true;
    case 4:
        says("The mantra of humility is tor. Intone it at the corrupted shrine, and it may show thee the way to "
             "the dungeon and the glyph.");
        journalOnce(KnowsHumilityMantra, "Vudizor told me the mantra of humility: tor.");
        reply(Goodbye, -1, ThanksGoodbye);
        // 22 and not 21: the menu after 21 may ask for the mantra, which has just been told, while
        // the one after 22 may ask for the sigil.
        reply(22, -1, WhereShrine);
        sigilQuestion(100);
        reply(25, 58, AskGlyph);
        reply(26, 59, AskWhirlpools);
        offerChoices();
        return true;
    case 5:
        says("I have the Crook of Humility, the sigil of this town.", 57);
        avatarSays("May I have it?");
        says("I will give it to thee, for a favour.");
        says("Vultures and wolves threaten my herd. Wilt thou help me?");
        // The guard is also the flag that step 13 reads to choose 14 over the stranger's welcome.
        journalOnce(FirstVudizorConvo, "Vudizor will give me the sigil of humility if I do her a favour.");
        reply(7, 54, "I have no time for sheep.");
        reply(6, 57, "I will help thee.");
        offerChoices();
        return true;
    case 6:
        says("Thank thee!");
        says("Kill the alpha wolf, and the pack will disperse.");
        says("The vultures dislike fire.");
        says("Destroy their nest and the alpha wolf, and I will give thee the sigil.");
        journalOnce(VultureQuestReceived, "Vudizor asked me to kill the alpha wolf and destroy the vultures' nest.");
        reply(Goodbye, -1, ThanksGoodbye);
        reply(21, -1, WhereShrine);
        mantraQuestion(100);
        reply(25, 58, AskGlyph);
        reply(26, 59, AskWhirlpools);
        offerChoices();
        return true;
    case 7:
        says("Thou art too proud to receive the sigil of humility.");
        // A refusal is not final: step 14 asks again while VultureQuestReceived is clear. This
        // flag only changes the greeting in step 11.
        setFlag(VultureQuestRefused);
        end();
        return true;
    case 10:
        if (bothTasks) {
            // Tested before the hand-over, so a later visit brings thanks and not a second crook.
            if (getFlag(GotHumilitySigil)) {
                remarks("Thank thee again for ridding me of the wolves and the vultures.");
                end();
            } else {
                avatarSays("The wolves and the vultures are gone. May I have the sigil now?");
                says("Yes, with my thanks.", 125);
                addGesture(avatarRecord(), 126, 0);
                then(28);
            }
        } else {
            says("Are the wolves and the vultures gone?");
            avatarSays("Not yet.");
            says("Only the humble can use the sigil.", 255);
            end();
        }
        return true;
    case 11:
        if (getFlag(VultureQuestRefused))
            remarks("Greetings, my prideful friend.");
        else
            remarks("Greetings, friend! Welcome to New Dizirura.", 65);
        end();
        return true;
    case 12:
        says("Humility is returning to this land.");
        says("I should not have demanded work of thee first.", 54);
        says("Forgive me, and thank thee.", 255);
        end();
        return true;
    case 13:
        then(getFlag(FirstVudizorConvo) ? 14 : 16);
        return true;
    case 14:
        // Three stages in order: favour not accepted, accepted but unfinished, finished. Each test
        // relies on the ones before it having failed.
        if (!getFlag(VultureQuestReceived)) {
            says("Hast thou changed thy mind?");
            reply(7, 54, "No.");
            reply(6, 57, "I will help thee.");
            offerChoices();
        } else if (!bothTasks) {
            says("Thou must protect my herd first.", 64);
            end();
        } else {
            says("Thank thee for protecting my herd.", 58);
            if (getFlag(KnowsHumilityMantra)) {
                end();
            } else {
                reply(Goodbye, 57, "Gladly. Goodbye.");
                reply(21, 100, WhereShrine);
                // The test above has already found the mantra unknown, so this question is sure to
                // be added.
                mantraQuestion(-1);
                offerChoices();
            }
        }
        return true;
    case 15:
        remarks("I knew thou wouldst return.");
        end();
        return true;
    case 16:
        says("Welcome, stranger.", 29);
        says("I keep what is left of this town now. How may I help thee?");
        reply(Goodbye, 54, "No, thank you. Goodbye.");
        mantraQuestion(57);
        sigilQuestion(100);
        reply(25, 59, AskGlyph);
        reply(26, 60, AskWhirlpools);
        offerChoices();
        return true;
    case Goodbye:
        says("Goodbye.", 255);
        end();
        return true;
    case 19:
        remarks("Come and say goodbye before thou leavest.");
        end();
        return true;
    case 20:
        says("Thy humility has restored this land.", 67);
        says("Thou art truly the Avatar.", 38);
        says("Farewell, my friend.", 57);
        end();
        return true;
    // One answer in two variants that remember the way taken. 21 comes from menus that may also
    // offer the mantra, and leads on to 23; 22 comes from the mantra step and leads on to 24, with
    // the sigil as the other question.
    case 21:
    case 22:
        says(current == 21 ? "The shrine lies hidden."
                           : "The shrine has been affected by the corruption and lies hidden.");
        says("A truly humble person standing on the promontory to the north can reveal it.");
        journalOnce(ShrineGuard, "The hidden shrine of humility can be revealed from the promontory to the north.");
        reply(Goodbye, -1, ThanksGoodbye);
        if (current == 21) {
            mantraQuestion(100);
            reply(23, 60, AskPromontory);
        } else {
            sigilQuestion(57);
            reply(24, 100, AskPromontory);
        }
        offerChoices();
        return true;
    case 23:
    case 24:
        says("Look for the flat stone at the tip of the promontory.");
        journalOnce(StoneGuard, "The flat stone lies at the tip of the promontory.");
        reply(Goodbye, -1, ThanksGoodbye);
        if (current == 23)
            mantraQuestion(-1);
        else if (!getFlag(GotHumilitySigil) && !bothTasks)
            reply(5, 57, "Where is the sigil of this town?");
        offerChoices();
        return true;
    // 25 and 26 offer each other but not the shrine; that question returns by way of the mantra or
    // of accepting the favour.
    case 25:
        says("The glyph lies in the dungeon beneath the shrine.");
        says("The dungeon is sealed, and the shrine is under water.");
        says("Meditate at the shrine, and it may show thee the way.", 45);
        journalOnce(GlyphGuard, "The glyph of humility lies in a sealed dungeon beneath the sunken shrine.");
        reply(Goodbye, -1, ThanksGoodbye);
        mantraQuestion(57);
        sigilQuestion(100);
        reply(26, 60, AskWhirlpools);
        offerChoices();
        return true;
    case 26:
        says("The whirlpools around the island swallow any ship that strays too near.");
        says("Only the currents from the north are safe.");
        reply(Goodbye, -1, ThanksGoodbye);
        mantraQuestion(57);
        sigilQuestion(100);
        reply(25, 58, AskGlyph);
        offerChoices();
        return true;
    case 27:
        says("Thank thee for ridding me of the wolves and the vultures.");
        offerHelp();
        return true;
    case 29:
        offerHelp();
        return true;
    case 28:
        giveItem(avatarRecord(), CrookOfHumility, 0, 1);
        // Set together with the gift. It closes the way back to this step in 10 and takes the
        // sigil question out of the menus.
        setFlag(GotHumilitySigil);
        then(29);
        return true;
    default:
        return false;
    }
}
