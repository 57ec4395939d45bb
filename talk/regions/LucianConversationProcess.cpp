/*
 * Leads the ghost's plea along one path: state 6 asks for help, and both replies, willing or not,
 * come to the same instructions and then to states 8 and 7. The refusal adds two lines of rebuke
 * and cannot turn the errand down. Once honor is restored, state 1 gives thanks and ends instead.
 */
#include "talk/regions/LucianConversationProcess.h"

namespace luciantalk {

constexpr int HonorCleansed = 117;
// Lucero's dialogue reads this same number before it offers the question about Durir's ashes.
constexpr int SeekingDurir = 436;

} // namespace luciantalk

LucianConversationProcess::LucianConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LucianConversationProcess");
    init({Npc});
}

// Shared by states 4 and 5, so that both replies pass on the same errand; the caller still has to
// name the next state.
void LucianConversationProcess::mantraLines()
{
    says("Learn the Mantra of Honor. It is lost to the living.");
    says("Thou must speak to him who carries it beyond the grave: Sir Durir.");
}

bool LucianConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (getFlag(luciantalk::HonorCleansed)) {
            says("I thank thee, Avatar. The other ghosts are at peace.");
            end();
        } else {
            then(6);
        }
        return true;
    case 2:
        sayLineUnstaged(getParticipant(0), "Sigh...");
        end();
        return true;
    case 6:
        says("Forgive my brother paladins.");
        says("I know thee: thou art the Avatar.");
        says("My companions punish the town for losing the chalice.");
        says("They will not rest while Ravuvor lives without honor.");
        says("Reawaken the town's honor, I beg thee.");
        reply(4, "I shall help. What dost thou advise?");
        reply(5, "That is not my problem.");
        offerChoices();
        return true;
    case 4:
        mantraLines();
        then(8);
        return true;
    case 5:
        says("It is thy problem, Avatar.");
        says("It is thy destiny.");
        mantraLines();
        then(8);
        return true;
    case 8:
        // Runs before state 7 despite the higher number. Trigger 1 comes ahead of the avatar's
        // question and trigger 2 after the ghost's answer, so the order 8, 7 must be kept.
        triggerItem(getParticipant(0), 1);
        then(7);
        return true;
    case 7:
        ScriptedDialogue::says(0, "Where do I find Durir?");
        says("Find one who serves honor.");
        triggerItem(getParticipant(0), 2);
        // This call is the one place here where SeekingDurir is passed on, so the errand is noted
        // under the flag that other talk depends on.
        journalOnce(luciantalk::SeekingDurir, "Lucian asked me to learn the Mantra of Honor from Sir Durir.");
        end();
        return true;
    default:
        return false;
    }
}
