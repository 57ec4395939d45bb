/*
 * Runs a branching talk as a set of numbered steps, where then() names the step that follows and a
 * choice carries the number of the step it leads to. Step 1 reads one story flag and splits the
 * talk into two separate halves: 14 and its answers before the flag is set, 13 with 10 to 12
 * after. The code reads that flag but sets none, so nothing said here changes a later talk. Step
 * 100 stands apart from the menus and speaks one unstaged line.
 */
#include "talk/dialogues/AshlingConversationProcess.h"

namespace ashlingtalk {

constexpr int CompassionCleansed = 2;
constexpr const char* WhoAreYou = "Who are you?";
constexpr const char* MillTookArm = "The mill caught my arm and tore it from me.";
constexpr const char* Decree = "Then the mayor's decree named me useless and sent me here.";
constexpr const char* Lament = "Oh, what is to become of me?";

} // namespace ashlingtalk

AshlingConversationProcess::AshlingConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AshlingConversationProcess");
    init({Npc});
}

// Closes a telling of the story with the shared menu and shows it, so a caller adds nothing
// afterwards. Pass askName only where the miller has not yet said who he is: step 6 does, while 16
// and 15 follow that answer and would otherwise invite the same question again.
void AshlingConversationProcess::storyOptions(bool askName)
{
    if (askName)
        addChoice(15, nullptr, ashlingtalk::WhoAreYou);
    addChoice(7, nullptr, "You will only be a burden to them.");
    addChoice(8, nullptr, "How can you get away from this place?");
    addChoice(9, nullptr, "Farewell, friend.");
    offerChoices();
}

bool AshlingConversationProcess::step(std::int32_t current)
{
    NPCRecord* ashling = getParticipant(0);
    switch (current) {
    case 1:
        then(getFlag(ashlingtalk::CompassionCleansed) ? 13 : 14);
        return true;
    case 14:
        sayVoiced(ashling, "I am in Millbrook only through ill fortune.");
        addChoice(4, nullptr, ashlingtalk::WhoAreYou);
        addChoice(6, nullptr, "What happened to you?");
        addChoice(5, nullptr, "Stay away from me, wretch.");
        offerChoices();
        return true;
    case 4:
        sayVoiced(ashling, "I am the miller. And that was my undoing.");
        // The story goes on in step 16, without a menu between. Asking the name first thus runs
        // 14, 4, 16, while asking what happened runs 14, 6 and leaves the name for step 15.
        then(16);
        return true;
    case 16:
        sayVoiced(ashling, ashlingtalk::MillTookArm);
        sayVoiced(ashling, ashlingtalk::Decree);
        sayVoiced(ashling, ashlingtalk::Lament);
        storyOptions(false);
        return true;
    case 6:
        sayVoiced(ashling, "I worked a mill until the day it turned on me.");
        sayVoiced(ashling, ashlingtalk::MillTookArm);
        sayVoiced(ashling, ashlingtalk::Decree);
        sayVoiced(ashling, ashlingtalk::Lament);
        storyOptions(true);
        return true;
    case 15:
        sayVoiced(ashling, "I am the miller.");
        storyOptions(false);
        return true;
    case 7:
        sayVoiced(ashling, "I can still work, if only half as fast, and the baker has need of me.");
        end();
        return true;
    case 8:
        sayVoiced(ashling, "The baker still needs his flour milled.");
        sayVoiced(ashling, "Until he sends for me, I must beg for my bread here in Millbrook.");
        end();
        return true;
    case 13:
        sayVoiced(ashling, "Well met, friend!");
        addChoice(10, nullptr, "What are you doing these days?");
        addChoice(12, nullptr, "So you have come back for charity?");
        addChoice(11, nullptr, "I am busy and cannot talk.");
        offerChoices();
        return true;
    case 10:
        sayVoiced(ashling, "I mill again! Slower than before, but still the fastest hand in the land, and Jastral the "
                           "baker and I are partners once more.");
        end();
        return true;
    case 11:
        sayVoiced(ashling, "So am I. There is grain waiting for the stones.");
        end();
        return true;
    case 12:
        sayVoiced(ashling, "There is plenty of work left in me.");
        sayVoiced(ashling, "And the bread my flour makes feeds the mayor too.");
        end();
        return true;
    case 100:
        sayLineUnstaged(ashling, "My arm, my poor arm...");
        end();
        return true;
    default:
        return false;
    }
}
