/*
 * Chooses a scene by place first and by an earlier promise second, then runs a small tree of
 * questions. States 1 and 100 share the entry and pass to 11, 12 or 13. Each question state
 * speaks, fills the choice list through option and then calls offerChoices, while the closing
 * states call end. Flags carry the outcome over to later talks.
 */
#include "talk/dialogues/CleoConversationProcess.h"

namespace {

constexpr int LetOut = 450;
constexpr int RefusedHer = 360;
constexpr int SmithGuard = 625;

constexpr const char* HerName = "What is thy name?";
constexpr const char* Accused = "What art thou accused of?";
constexpr const char* WhereSmith = "Where is Smith?";
constexpr const char* MustGo = "Sorry, I have to go.";

} // namespace

CleoConversationProcess::CleoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("CleoConversationProcess");
    init({Npc});
}

void CleoConversationProcess::option(std::int32_t next, const char* text, std::int32_t gesture)
{
    // Appending only fills the list, so a state must add all its options before it calls
    // offerChoices.
    choices.appendChoice(next, makeLine(avatarRecord(), text, gesture, 0));
}

bool CleoConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
    case 100:
        // The place is tested before the flag, so outside the prison 13 plays whether or not
        // LetOut is set.
        if (isNpcInArea(getParticipant(0), Prison))
            then(getFlag(LetOut) ? 11 : 12);
        else
            then(13);
        return true;
    case 11:
        says("Thank thee for letting me out.");
        end();
        return true;
    case 12:
        says("Free me! I did not do it!", 64);
        option(5, HerName);
        option(4, Accused, 60);
        option(9, MustGo, 5);
        offerChoices();
        return true;
    case 4:
        says("Of killing all the horses. But they died before I was born!", 64);
        says("If Smith were here, he would say so.");
        says("Let me out!", 100);
        option(10, HerName);
        option(6, WhereSmith, 100);
        option(9, MustGo, 5);
        offerChoices();
        return true;
    case 5:
    // Both states give the same answer, and the number records what was asked before. State 12
    // leads to 5, which still offers the accusation; state 4 leads to 10, which moves on to Smith
    // instead.
    case 10:
        says("I am Cleo. Help me out!");
        if (current == 5) {
            option(4, Accused, 60);
            option(9, MustGo, 5);
        } else {
            option(6, WhereSmith);
            option(9, MustGo);
        }
        offerChoices();
        return true;
    case 6:
        says("Smith is outside Millbrook, in a tree.", 112);
        // The says of this class hides the inherited one and fixes the speaker to Npc, so a line
        // by another speaker has to name the base class.
        ScriptedDialogue::says(0, "In a tree?", 60);
        says("Go to Millbrook and see. And let me out!");
        journalOnce(SmithGuard, "Cleo's friend Smith is in a tree outside Millbrook.");
        option(8, "No, thou wilt stay there a while.", 54);
        option(7, "I will let thee out.", 57);
        offerChoices();
        return true;
    case 7:
        says("Thank thee!");
        // Only the flag changes here. While she is still in the prison area, the next talk then
        // goes to 11 instead of 12.
        setFlag(LetOut);
        end();
        return true;
    case 8:
        say(makeLine(getParticipant(0), "Do not go! Let me out!", -1, 0), 24, 1500, 0, 1, 100);
        setFlag(RefusedHer);
        end();
        return true;
    case 13:
        says("This is the nice man who let me out, Smith.", 29);
        says("Smith likes thy clothes.");
        says("Yes, and thou hast pretty eyes.", 59);
        ScriptedDialogue::says(0, "So this is Smith?", 60);
        says("Smith says the Usurper made up the Elemental Titans.", 57);
        end();
        return true;
    default:
        return false;
    }
}
