/*
 * Runs a short confrontation from state 100 in which the replies change the words but not the
 * outcome. Each path through the menus arrives at state 6, which records the fight and starts it.
 */
#include "talk/dialogues/GroldekConversationProcess.h"

namespace {

constexpr int Fought = 749;

constexpr const char* AtAnEnd = "Thy days are at an end, swine.";
constexpr const char* Sorry = "I'm sorry to disturb thee. I'll leave.";

} // namespace

GroldekConversationProcess::GroldekConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GroldekConversationProcess");
    init({Npc});
}

bool GroldekConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 100:
        // On a later start the speech and the menu are skipped and the fight begins at once.
        if (getFlag(Fought)) {
            then(6);
            return true;
        }
        says("Dureviriri foretold thy coming, and my Scaleguard failed.");
        says("They are overrated. I am far more formidable.");
        says("Leave or stay; if thou stayest, thou diest.");
        addReply(7, -1, "Who art thou?");
        addReply(5, -1, AtAnEnd);
        addReply(4, -1, Sorry);
        offerChoices();
        return true;
    case 4:
        says("A coward! How fitting.");
        then(6);
        return true;
    case 5:
        says("I hoped thou wouldst stay, to test my skills before I kill thee.");
        then(6);
        return true;
    case 6:
        // The flag is set before the fight starts, so an avatar who gets away and returns does not
        // hear the introduction again.
        setFlag(Fought);
        fightAvatar();
        return true;
    // Repeats the opening menu without the question just answered, so this state cannot lead back
    // to itself.
    case 7:
        says("I am Groldek, the arch-mage. Leave, if thou art wise.");
        addReply(5, -1, AtAnEnd);
        addReply(4, -1, Sorry);
        offerChoices();
        return true;
    default:
        end();
        return true;
    }
}
