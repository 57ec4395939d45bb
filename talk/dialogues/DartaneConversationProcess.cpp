/*
 * Leads every talk begun at step 2 to the fight in step 8, whatever is answered. The flag set
 * there sends both entry steps, 1 and 2, straight back to the fight from then on.
 */
#include "talk/dialogues/DartaneConversationProcess.h"

namespace {

constexpr int Attacked = 733;

constexpr const char* Leave = "Then I will leave.";
constexpr const char* WhatDoing = "What are the Scaleguard doing here?";

} // namespace

DartaneConversationProcess::DartaneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("DartaneConversationProcess");
    init({Npc});
}

bool DartaneConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Until the fight has been started once, this entry ends without a word.
        if (getFlag(Attacked))
            then(8);
        else
            end();
        return true;
    case 2:
        if (getFlag(Attacked)) {
            then(8);
            return true;
        }
        says("Who dares enter here?");
        reply(4, "I am nobody.");
        reply(5, "I am the Avatar, and I go where I like.");
        offerChoices();
        return true;
    case 4:
        says("A coward, whom a Scaleguard kills gladly.");
        // The choice decides only which threat is heard, since 6 and 7 both go on to 8.
        reply(6, Leave);
        reply(7, WhatDoing);
        offerChoices();
        return true;
    case 5:
        says("I am Dartane, the most feared warrior in Esterwold.");
        reply(6, Leave);
        reply(7, WhatDoing);
        offerChoices();
        return true;
    case 6:
        says("Turn around, coward, and prepare to die.");
        then(8);
        return true;
    case 7:
        says("Thine insolence will give me the sport I lacked.");
        then(8);
        return true;
    case 8:
        // Set before the fight begins, so flag 733 already holds if step 1 or 2 runs again.
        setFlag(Attacked);
        fightAvatar();
        return true;
    default:
        return false;
    }
}
