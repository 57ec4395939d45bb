/*
 * Plays a spirit that wants its skull carried back to its grave. Entry 99 opens the staged plea
 * and passes to state 4, whose three answers all end with the same demand and journal note.
 * Entries 100 to 104 are separate unstaged remarks, each ending at once, for wrong graves, the
 * right one and the thanks. No state here looks at a flag, so the entry number alone decides which
 * remark is heard.
 */
#include "talk/dialogues/RestlessSpiritConversationProcess.h"

RestlessSpiritConversationProcess::RestlessSpiritConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                     std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RestlessSpiritConversationProcess");
    init({Npc});
}

void RestlessSpiritConversationProcess::says(const char* text)
{
    speak(getParticipant(0), text);
}

void RestlessSpiritConversationProcess::complains(const char* text)
{
    sayLineUnstaged(getParticipant(0), text);
}

// Guarded by DemandGuard, so a player who hears the plea again gets no second note.
void RestlessSpiritConversationProcess::demand()
{
    addJournalEntryOnce(DemandGuard, makeUiLine("A spirit demands that I carry its skull to its grave."), false);
}

bool RestlessSpiritConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 99:
        says("I was taken from my grave, and I cannot rest until I am returned to it.");
        then(4);
        return true;
    case 4:
        says("Help me! My grave could be anywhere.");
        says("Carry me, and look at every grave thou findest.");
        says("I will tell thee when thou hast found the right one.");
        addReply(7, -1, "Alright, I'll help thee.");
        addReply(6, -1, "Go away, I have no time.");
        addReply(5, -1, "I've got to go.");
        offerChoices();
        return true;
    case 5:
    case 6:
        // Both refusals share the rest; only the first line differs, and neither lets the player
        // out of the task.
        says(current == 5 ? "Oh no, thou dost not!" : "Then thou wilt have to make time!");
        says("Thou art the first living soul in ages, and thou wilt not get away.");
        says("Pick up my skull and carry it until we find my grave.");
        demand();
        end();
        return true;
    case 7:
        says("Yes! Pick up my skull and get on with it.");
        demand();
        end();
        return true;
    case 100:
        complains("This is not the place.");
        end();
        return true;
    case 101:
        complains("This grave is not fit for one of my standing.");
        end();
        return true;
    case 102:
        complains("Too exposed. Keep looking.");
        end();
        return true;
    case 103:
        complains("About time! Put me there, quickly.");
        // Added without a guard number, unlike the demand, so each run of this entry asks for the
        // note again.
        addJournalEntry(makeUiLine("I found the spirit's grave."), false);
        end();
        return true;
    case 104:
        complains("I am grateful.");
        complains("Here is a key. Now leave me to my rest.");
        addJournalEntry(makeUiLine("The spirit gave me a key for returning it to its grave."), false);
        end();
        return true;
    default:
        return false;
    }
}
