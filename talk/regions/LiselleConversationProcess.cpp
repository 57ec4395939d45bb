/*
 * Runs Liselle's talk as numbered states: step acts on one state, which either names the next with
 * then, puts up replies that carry the next state's number, or ends. State 1 picks the opening
 * from saved flags, so her words follow the fate of her husband and the demons. Two further flags,
 * raised during the talk, keep the introduction and the question of her name from coming back once
 * they are settled.
 */
#include "talk/regions/LiselleConversationProcess.h"

namespace liselletalk {

constexpr int DemonsSlain = 93;
// Flag 95 is the one Meranthon's dialogue raises when his healing is done, so the two must keep
// the same number.
constexpr int HealingComplete = 95;
constexpr int ValorCleansed = 123;
constexpr int NameKnown = 393;
constexpr int FirstTalk = 432;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* AboutHusband = "Tell me about thy husband.";
constexpr const char* YourName = "Slow down. What is thy name?";

} // namespace liselletalk

LiselleConversationProcess::LiselleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LiselleConversationProcess");
    init({Npc});
}

bool LiselleConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Example: with 95 set and 93 unset she says just "Meranthon..."; with 93 set too she
        // gives thanks, until 123 is set, after which the talk ends without a line.
        if (!getFlag(liselletalk::HealingComplete)) {
            if (!getFlag(liselletalk::FirstTalk)) {
                // FirstTalk is raised in state 6, not here, so a player who leaves before naming
                // himself the Avatar meets this introduction again.
                then(4);
                return true;
            }
            says("My husband needs help.");
        } else if (getFlag(liselletalk::DemonsSlain)) {
            if (!getFlag(liselletalk::ValorCleansed)) {
                says("Thank thee, Avatar.");
                says("But without Meranthon my lot is a sad one.");
            }
        } else {
            says("Meranthon...");
        }
        end();
        return true;
    case 4:
        says("Who art thou? Do not hurt us!");
        reply(5, liselletalk::Goodbye);
        reply(6, "I am the Avatar. I would help.");
        reply(7, "What is thy name?");
        offerChoices();
        return true;
    case 5:
        end();
        return true;
    case 6:
        setFlag(liselletalk::FirstTalk);
        says("The Avatar! Thank heavens.");
        says("My husband is ill.");
        says("Demons threaten us, and the knights do nothing.");
        reply(5, liselletalk::Goodbye);
        reply(8, liselletalk::AboutHusband);
        reply(9, "Why do the knights not act?");
        // The name can already be known, since state 7 raises NameKnown and then leads here.
        if (!getFlag(liselletalk::NameKnown))
            reply(10, liselletalk::YourName);
        offerChoices();
        return true;
    case 7:
        says("I am Liselle.");
        setFlag(liselletalk::NameKnown);
        reply(5, liselletalk::Goodbye);
        reply(6, "I am the Avatar. I would help.");
        offerChoices();
        return true;
    case 8:
        says("A demon attacked him. He is very sick.");
        reply(5, liselletalk::Goodbye);
        reply(11, "Where was he attacked?");
        offerChoices();
        return true;
    case 9:
        says("The knights are cowards.");
        reply(5, liselletalk::Goodbye);
        reply(8, liselletalk::AboutHusband);
        if (!getFlag(liselletalk::NameKnown))
            reply(10, liselletalk::YourName);
        offerChoices();
        return true;
    case 10:
        setFlag(liselletalk::NameKnown);
        says("I am Liselle, the healer.");
        reply(5, liselletalk::Goodbye);
        reply(8, liselletalk::AboutHusband);
        reply(9, "Why do the knights not act?");
        offerChoices();
        return true;
    case 11:
        says("Outside the volcano.");
        reply(5, liselletalk::Goodbye);
        offerChoices();
        return true;
    // False tells the caller that the number has no state here; each handled state returns true,
    // even when it ends the talk.
    default:
        return false;
    }
}
