/*
 * Stages a confrontation that has one outcome. State 100 offers three answers, states 4, 5 and 6
 * reply to them, and all three move on to the Attack state, which sets the flag, fires the
 * trigger, makes the speaker an enemy and ends.
 */
#include "talk/dialogues/TristanConversationProcess.h"

namespace {

constexpr int FightBegun = 739;
constexpr std::int32_t Attack = 7;

} // namespace

TristanConversationProcess::TristanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("TristanConversationProcess");
    init({Npc, Wilma});
}

bool TristanConversationProcess::step(std::int32_t current)
{
    NPCRecord* tristan = getParticipant(0);
    switch (current) {
    case 100:
        // With the fight already begun, the threats and choices are skipped and the hostile state
        // is entered again directly.
        if (getFlag(FightBegun)) {
            then(Attack);
            return true;
        }
        sayVoiced(tristan, "Well, well. A do-gooder come to save the woman?");
        sayVoiced(getParticipant(1), "Help me, please! These men are murderers!");
        sayVoiced(tristan, "Quiet, woman! You are going nowhere.");
        addChoice(6, nullptr, "Release the woman. I will say it only once.");
        addChoice(5, nullptr, "Who are you, and why did you carry off this woman?");
        addChoice(4, nullptr, "I want no trouble. I will leave.");
        offerChoices();
        return true;
    case 4:
        sayVoiced(tristan, "Leave? So that you can bring help from the town?");
        sayVoiced(tristan, "I cannot allow that. You die here.");
        sayVoiced(tristan, "Men, attack!");
        then(Attack);
        return true;
    case 5:
        sayVoiced(tristan, "We are the men who are about to kill you! Attack!");
        then(Attack);
        return true;
    case 6:
        sayVoiced(tristan, "Brave words for a dead man.");
        sayVoiced(tristan, "Kill him!");
        then(Attack);
        return true;
    // Kept as one state so that the three answers and the repeated start share the same effects.
    // The flag is set here and not in state 100, so a talk that has not come this far starts again
    // from the threats.
    case Attack:
        setFlag(FightBegun);
        triggerItem(tristan, 1);
        setEnemy(tristan, avatarRecord());
        end();
        return true;
    default:
        return false;
    }
}
