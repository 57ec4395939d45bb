/*
 * Plays a bar patron's talk, with Dara as second speaker. Case 1 answers the player, case 2 gives
 * a passing remark and case 100 an exchange between the two patrons of the scene. Before the
 * compassion shrine is cleansed the player can go round a ring of town topics; later the talk
 * turns to an unpaid bar tab, which can be cleared up only by naming the impostor. Flags keep the
 * one-time scenes from repeating and record that explanation.
 */
#include "talk/dialogues/AngusConversationProcess.h"

namespace angustalk {

// Flags 2 and 12 are the same ones the neighbouring talks read, so the numbers must agree between
// them. Of this group only the Barpatron, Prox and ToldWasntMe flags are set here.
constexpr int CompassionCleansed = 2;
constexpr int FalseAvatarRevealed = 11;
constexpr int DrawnToGorvath = 12;
constexpr int LexiconQuestReceived = 13;
constexpr int FirstBarpatronConvo = 25;
constexpr int FirstBarpatronConvo1 = 26;
constexpr int FirstAngusProx = 73;
constexpr int AngusToldWasntMe = 444;

constexpr const char* AskRunes = "What of the Runes of Virtue?";
constexpr const char* AskRuler = "Does the ruler know of your problems?";
constexpr const char* AskMayor = "What of the mayor?";
constexpr const char* Farewell = "I must be on my way.";
constexpr const char* AskWhat = "What are you talking about?";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* BlamesEvidious = "It was Evidious impersonating me.";
constexpr const char* NeverDid = "I never did that.";
constexpr const char* BlackedOut = "I must have blacked out.";

} // namespace angustalk

AngusConversationProcess::AngusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AngusConversationProcess");
    // Order matters: step() takes Angus from index 0 and Dara from index 1.
    init({Npc, Dara});
}

bool AngusConversationProcess::step(std::int32_t current)
{
    NPCRecord* angus = getParticipant(0);
    NPCRecord* dara = getParticipant(1);
    NPCRecord* avatar = avatarRecord();
    // Shows the town menu with the chosen topics; each step passes false for the one just
    // answered. Nothing is remembered, so a topic returns after the next question: asking about
    // the mayor hides it in step 7, but step 8 offers it again.
    auto townTopics = [this](bool runes, bool ruler, bool mayor) {
        if (runes)
            addChoice(9, nullptr, angustalk::AskRunes);
        if (ruler)
            addChoice(8, nullptr, angustalk::AskRuler);
        if (mayor)
            addChoice(7, nullptr, angustalk::AskMayor);
        // The way out is added whatever the arguments, so even with all three false the menu would
        // not be empty. offerChoices() follows, hence extra topics must be added before this
        // lambda is called.
        addChoice(10, nullptr, angustalk::Farewell);
        offerChoices();
    };
    switch (current) {
    // Three stages: town gossip until the cleansing, a single friendly line until DrawnToGorvath
    // is set, then the matter of the tab. In the last stage a player who has explained himself
    // gets step 24 instead of 12.
    case 1:
        if (!getFlag(angustalk::CompassionCleansed)) {
            sayVoiced(angus, "Hello there. I'm Angus.");
            sayVoiced(avatar, "I overheard the two of you talking.");
            then(4);
        } else if (!getFlag(angustalk::DrawnToGorvath)) {
            sayVoiced(angus, "Everyone needs a little kindness and understanding.");
            end();
        } else {
            then(getFlag(angustalk::AngusToldWasntMe) ? 24 : 12);
        }
        return true;
    case 2:
        // After the cleansing the call for a drink repeats on every run; before it the remark is
        // spoken once and later runs end in silence.
        if (getFlag(angustalk::CompassionCleansed)) {
            sayLineUnstaged(angus, "Another drink over here!");
        } else if (!getFlag(angustalk::FirstAngusProx)) {
            setFlag(angustalk::FirstAngusProx);
            sayLineUnstaged(angus, "Another poor soul come for a bottle.");
        }
        end();
        return true;
    // The first scene is handed to step 5, and this case returns before reaching the end() below,
    // which would otherwise close the talk that was just continued.
    case 100:
        if (!getFlag(angustalk::CompassionCleansed)) {
            if (getFlag(angustalk::FirstBarpatronConvo))
                end();
            else
                then(5);
            return true;
        }
        // This gossip has no flag and repeats each time. It also takes precedence over the tip
        // scene, which is lost if the quest flag is set before it has played.
        if (getFlag(angustalk::LexiconQuestReceived)) {
            sayLineUnstaged(angus, "Here's to the mysterious Avatar!");
            sayLineUnstaged(dara, "Why do you call him mysterious?");
            sayLineUnstaged(angus, "He was seen with a pirate girl from Rozezidad'o Rid.");
            sayLineUnstaged(dara, "No! The Avatar?");
            sayLineUnstaged(angus, "What will he do next, I wonder.");
        } else if (!getFlag(angustalk::FirstBarpatronConvo1)) {
            setFlag(angustalk::FirstBarpatronConvo1);
            sayLineUnstaged(dara, "Look at this tip. A fine one.");
            sayLineUnstaged(angus, "Then how about a free beer?");
            sayLineUnstaged(dara, "Why would a man sent to Millbrook be so generous?");
            sayLineUnstaged(angus, "Hardship taught him compassion, I think.");
            sayLineUnstaged(dara, "I hope he comes back.");
        }
        end();
        return true;
    case 5:
        // Set as the scene starts, so case 100 will not play it a second time.
        setFlag(angustalk::FirstBarpatronConvo);
        sayLineUnstaged(dara, "That last one left without a tip.");
        sayLineUnstaged(angus, "He looked like a poor soul bound for Millbrook.");
        sayLineUnstaged(dara, "Good riddance. The mayor's decree is the best thing that has happened here.");
        sayLineUnstaged(dara, "Those people never tip.");
        sayLineUnstaged(angus, "There's no bread since the miller was shipped off to Millbrook.");
        then(11);
        return true;
    // Reached only through step 5, so the trigger on Angus follows the first overheard scene and
    // not the later ones.
    case 11:
        triggerItem(angus, 1);
        end();
        return true;
    case 4:
        townTopics(true, true, true);
        return true;
    case 7:
        sayVoiced(angus, "The mayor is a fine man. Millbrook was his idea.");
        sayVoiced(avatar, "What is Millbrook?");
        sayVoiced(angus, "A village west of town where the poor and the sick are sent.");
        sayVoiced(angus, "Mind the bandits on the road.");
        townTopics(true, true, false);
        return true;
    case 8:
        sayVoiced(angus, "The ruler stays out of our affairs.");
        townTopics(true, false, true);
        return true;
    case 9:
        sayVoiced(angus, "The runes were stolen years ago. Anyone who has been near Aleena knows that.");
        // Added before townTopics(), which shows the menu. Aleena can be asked about only here,
        // straight after the runes.
        addChoice(13, nullptr, "Who is Aleena?");
        townTopics(false, true, true);
        return true;
    case 13:
        sayVoiced(angus, "Aleena is the curator of the museum.");
        sayVoiced(dara, "She goes on about the world turning evil since the runes were lost.");
        // Still leaves out the runes, as the player has come directly from that topic; the ruler
        // or the mayor brings it back.
        townTopics(false, true, true);
        return true;
    case 10:
        sayVoiced(angus, "See you around.");
        end();
        return true;
    // Opens the tab story. Refusing the drink, 15, and asking what he means, 16, both lead to the
    // accusation, since 15 offers 16 as well.
    case 12:
        sayVoiced(angus, "Ah, the man who can drink! Will you stand me one?");
        addChoice(16, nullptr, angustalk::AskWhat);
        addChoice(15, nullptr, "I'm not going to buy you a drink.");
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    case 15:
        sayVoiced(angus, "You bought freely enough the other night.");
        addChoice(16, nullptr, angustalk::AskWhat);
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    case 16:
        sayVoiced(angus, "The other night you drank and bought drinks for everyone.");
        sayVoiced(dara, "And paid for none of them!");
        sayVoiced(angus, "You must have been drunk.");
        // The true explanation is available only when the player knows of the impostor. Without
        // that flag the choices are 18, 17 and 14, none of which settles the matter, so the next
        // talk starts at step 12 again.
        if (getFlag(angustalk::FalseAvatarRevealed))
            addChoice(19, nullptr, angustalk::BlamesEvidious);
        if (!getFlag(angustalk::AngusToldWasntMe)) {
            addChoice(18, nullptr, angustalk::NeverDid);
            addChoice(17, nullptr, angustalk::BlackedOut);
        }
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    // Claiming a blackout closes the subject for this talk: the impostor can no longer be named
    // from here, only in a new conversation.
    case 17:
        sayVoiced(angus, "You had better pay Dara. She's angry.");
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    case 18:
        sayVoiced(angus, "Of course you didn't. I won't tell anyone.");
        // A bare denial is not believed and sets no flag, but it keeps the real explanation within
        // reach for a player who has it.
        if (getFlag(angustalk::FalseAvatarRevealed))
            addChoice(19, nullptr, angustalk::BlamesEvidious);
        if (!getFlag(angustalk::AngusToldWasntMe))
            addChoice(17, nullptr, angustalk::BlackedOut);
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    case 19:
        // The only place that sets this flag. From now on case 1 goes to step 24, where the tab is
        // already understood.
        setFlag(angustalk::AngusToldWasntMe);
        sayVoiced(angus, "Evidious, impersonating people again? Well I never.");
        sayVoiced(angus, "May I still say I drank with the Avatar?");
        addChoice(14, nullptr, angustalk::Goodbye);
        offerChoices();
        return true;
    // Farewell of the tab story; the town topics leave through step 10 with their own line. Both
    // have a case, so both are answered aloud before end().
    case 14:
        sayVoiced(angus, "Goodbye, then.");
        end();
        return true;
    case 24:
        sayVoiced(angus, "So an impostor ran out on the tab. I'm relieved.");
        sayVoiced(angus, "Dara had been unbearable.");
        end();
        return true;
    // Tells the caller that the number belongs to no step of this talk.
    default:
        return false;
    }
}
