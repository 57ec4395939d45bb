/*
 * Runs an accusation that the avatar can answer with a fight or with proof. Steps 4 and 5 both
 * lead to 6, the attack, or 7, the defence, where the egg in the avatar's possession decides the
 * outcome. Proof leads through 10 to 11, which triggers the lift. The flag stored with the proof
 * lets later talks skip the accusation.
 */
#include "talk/regions/DesbetConversationProcess.h"

namespace {

constexpr int JusticeCleansed = 249;
constexpr int Convinced = 714;
constexpr int InnocentGuard = 715;
constexpr int LiftGuard = 716;
constexpr int TurnedOnAvatar = 737;
constexpr int Accused = 763;

constexpr const char* LetUsFight = "Then let us fight.";
constexpr const char* LetMeProve = "Let me prove it.";

} // namespace

DesbetConversationProcess::DesbetConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("DesbetConversationProcess");
    init({Npc});
}

void DesbetConversationProcess::wrongDone()
{
    says("A wrong has been done.");
    says("I will tell Korvessal. He will know what to do.");
}

bool DesbetConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
    case 2:
        // Tested before Convinced because nothing here clears that flag; the other way round, an
        // avatar who had shown the egg would not hear this greeting.
        if (getFlag(JusticeCleansed)) {
            says("Greetings. I am glad all has worked out.");
            end();
        } else if (getFlag(Convinced)) {
            wrongDone();
            // A return visit after the proof runs through 10 and 11 again, so an avatar who said
            // farewell before the lift was opened still gets it.
            then(10);
        } else {
            setFlag(Accused);
            says("Thou hast come to join my dead people!");
            reply(5, "It was their own fault. I can explain.");
            reply(4, "I did not destroy thy people.");
            offerChoices();
        }
        return true;
    case 4:
        says("Liar! Korvessal named thee the killer, and I will kill thee.");
        reply(6, LetUsFight);
        reply(7, LetMeProve);
        offerChoices();
        return true;
    case 5:
        says("I will not hear that the Gargoyles killed themselves!");
        reply(6, LetUsFight);
        reply(7, LetMeProve);
        offerChoices();
        return true;
    case 6:
        setFlag(TurnedOnAvatar);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 7:
        says("Very well.");
        says("Prove thyself.");
        // The private says hides the base one and speaks as Desbet, so the avatar's lines, speaker
        // 0, must name the base class.
        ScriptedDialogue::says(0, "The true enemy is the column.");
        ScriptedDialogue::says(0, "It twisted the Gargoyles' pride.");
        ScriptedDialogue::says(0, "The dome was already failing.");
        ScriptedDialogue::says(0, "The statue of the Queen, once activated, cracked it.");
        says("Without a Queen my people are doomed.");
        // Checked only now, after the whole defence has been spoken. No step takes the egg away,
        // and step 10 tells the avatar to carry it on to Korvessal.
        if (hasItem(avatarRecord(), QueensEgg, 0)) {
            ScriptedDialogue::says(0, "I brought a Queen's egg from the city.");
            says("Then there is hope!");
            says("And yet I mourn my proud people.");
            // Convinced doubles as the journal guard and as the flag that entries 1 and 2 test; no
            // setFlag here names it.
            journalOnce(Convinced, "Desbet believes me now that he has seen the Queen's egg.");
            reply(8, "Farewell.");
            reply(9, "So Zuriv is innocent?");
            reply(10, "What shall I do with the egg?");
            offerChoices();
        } else {
            ScriptedDialogue::says(0, "I have no proof.");
            says("Then thou art a liar!");
            // Failing to show an egg ends as choosing the fight does: step 6 marks flag 737 and
            // makes Desbet an enemy.
            then(6);
        }
        return true;
    case 9:
        wrongDone();
        journalOnce(InnocentGuard, "Desbet will tell Korvessal that Zuriv is innocent.");
        reply(10, "What shall I do with the egg?");
        reply(8, "Farewell.");
        offerChoices();
        return true;
    case 10:
        says("I will activate the lift, so that thou canst take the egg to Korvessal.");
        journalOnce(LiftGuard, "Desbet opened the lift to Korvessal for me.");
        then(11);
        return true;
    case 11:
        // Only step 10 leads here, so in the normal course the promise is spoken before the
        // trigger goes off.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 8:
        end();
        return true;
    default:
        return false;
    }
}
