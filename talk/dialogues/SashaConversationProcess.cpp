/*
 * Trades the place of a wreck for rum, with the progress kept in two flags. States 1 and 2 are the
 * ways in, since no other state leads to them, and both sort by the flags into a toast, the
 * question about rum at 4 or a first meeting. States 9 and 10 record the request, and 11 takes the
 * rum and closes the quest.
 */
#include "talk/dialogues/SashaConversationProcess.h"

namespace {

constexpr int RumQuestReceived = 163;
constexpr int RumQuestComplete = 422;
constexpr int Rum = 5488;

} // namespace

SashaConversationProcess::SashaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("SashaConversationProcess", {Npc}, item, other, a, b)
{
}

bool SashaConversationProcess::step(std::int32_t current)
{
    // Read afresh on each step, so a flag set inside a case only steers the steps after it.
    const bool asked = getFlag(RumQuestReceived);
    const bool hadRum = getFlag(RumQuestComplete);
    const bool carriesRum = hasItem(avatarRecord(), Rum, 0);
    switch (current) {
    case 1:
        // With 163 clear the talk goes to 5; with 163 and 422 set it is the toast; with 163 alone
        // it is 4.
        if (!asked) {
            then(5);
        } else if (hadRum) {
            says(Npc, "To the Rogue and her crew!");
            end();
        } else {
            then(4);
        }
        return true;
    case 2:
        if (hadRum) {
            end();
        } else if (asked) {
            then(4);
        } else {
            saysUnstaged(Npc, "Rum... one last toast to the Rogue and her crew...", true);
            end();
        }
        return true;
    case 4:
        says(Npc, "Are you back with the rum?");
        // Without rum neither flag changes, so the next talk comes back to this question.
        if (carriesRum) {
            avatarSays("It is right here.");
            then(11);
        } else {
            avatarSays("I have none. I will fetch some.");
            end();
        }
        return true;
    case 5:
        says(Npc, "Who are you? Go away.");
        offer({{8, "I'm the Avatar."}, {7, "Where is your ship?"}, {6, "Sorry, I'll leave."}});
        return true;
    case 7:
        says(Npc, "Bring me rum if you want to know where the Rogue lies. Not a drop since I died.");
        // State 11 takes the rum without checking for it, so both ways into it, here and in state
        // 4, test carriesRum first.
        if (carriesRum)
            option(11, "I have rum with me now.");
        else
            option(10, "Alright, I'll bring you some rum.");
        offer({{9, "You've got to be kidding."}});
        return true;
    case 8:
        says(Npc, "I want nothing to do with the living. I only haunt this lighthouse.");
        says(Npc, "Had it been lit that night, my ship would not have run aground.");
        offer({{7, "Where is your ship?"}, {6, "Sorry, I'll leave."}});
        return true;
    case 9:
        says(Npc, "I'll have no rest until I drink a last toast to my ship and crew.");
        says(Npc, "Fetch me rum and you will learn where the ship lies.");
        // A refusal counts as being asked too: the next talk opens at 4, not at 5.
        setFlag(RumQuestReceived);
        end();
        return true;
    case 10:
        setFlag(RumQuestReceived);
        says(Npc, "Oh, to taste rum once more...");
        end();
        return true;
    case 11:
        // An avatar who already has rum comes here from 7 without passing 9 or 10. Unless this
        // flag were set as well, state 1 would greet him as a stranger despite RumQuestComplete.
        setFlag(RumQuestReceived);
        setFlag(RumQuestComplete);
        says(Npc, "Give it here!");
        addGesture(avatarRecord(), AvatarGesture, 0);
        takeItem(avatarRecord(), Rum, 0);
        giveItem(getParticipant(0), Rum, 0, 1);
        avatarSays("Where is your ship?");
        says(Npc, "At the bottom of the sea, due north of the lighthouse. Treat that graveyard with respect.");
        says(Npc, "My crew will haunt whoever disturbs their rest.");
        end();
        return true;
    default:
        return false;
    }
}
