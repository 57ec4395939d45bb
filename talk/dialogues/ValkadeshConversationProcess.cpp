/*
 * Runs the talk as numbered steps: each call of step plays one number, which then names its
 * follower with then, lays out replies that carry their own target numbers, or ends the talk.
 * Steps 1 and 2 are the ways in, since no reply or then here leads to them: 1 opens the full talk
 * and 2 gives the single warning. From the menu at 5 run two chains of questions, one on the
 * columns and one on the danger, with links between them, while the Gulthrak branch leads only to
 * the end. What has been said is remembered in flags, not in the object.
 */
#include "talk/dialogues/ValkadeshConversationProcess.h"

namespace valkadeshtalk {

constexpr int Warned = 182;
constexpr int DomeCollapsed = 189;
constexpr int MetAtHome = 204;
constexpr int KnowsThaddol = 394;
// These four numbers go to journalOnce and are not read by step itself, so each journal note has
// its own guard.
constexpr int LexiconGuard = 536;
constexpr int ProphecyGuard = 537;
constexpr int GulthrakGuard = 538;
constexpr int QueenGuard = 539;
// An area number for isNpcInArea, not a flag like the numbers above it.
constexpr int Home = 22;

// Steps that several menus share, used both as reply targets and as case labels. A new value must
// stay clear of the bare numbers in step (1, 2, 4, 5, 8, 10 and 13 to 18), or the switch has a
// duplicate case.
constexpr std::int32_t Leave = 6;
constexpr std::int32_t Gulthrak = 7;
constexpr std::int32_t Columns = 11;
constexpr std::int32_t Danger = 12;

constexpr const char* Farewell = "Farewell.";
constexpr const char* AskGulthrak = "Dost thou know the way to Gulthrak?";
constexpr const char* AskColumns = "I am investigating the columns that trouble the surface.";
constexpr const char* AskDanger = "Why am I in danger?";

} // namespace valkadeshtalk

ValkadeshConversationProcess::ValkadeshConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ValkadeshConversationProcess");
    init({Npc});
}

bool ValkadeshConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The collapse is tested before the place, so with flag 189 set he gives the closing words
        // of step 4 wherever he stands. Without it he talks only in area 22; elsewhere the talk
        // ends without a word.
        if (getFlag(valkadeshtalk::DomeCollapsed))
            then(4);
        else if (isNpcInArea(getParticipant(0), valkadeshtalk::Home))
            then(5);
        else
            end();
        return true;
    case 2:
        // Both flags must be clear. Setting Warned right after the lines makes the next pass
        // through step 2 end in silence.
        if (!getFlag(valkadeshtalk::Warned) && !getFlag(valkadeshtalk::DomeCollapsed)) {
            sayLineUnstaged(getParticipant(0), "Human, thou art in danger here.");
            sayLineUnstaged(getParticipant(0), "Leave while thou canst.");
            setFlag(valkadeshtalk::Warned);
        }
        end();
        return true;
    case 5:
        // Set before a reply is chosen, so a visit that ends at once with Farewell still counts.
        setFlag(valkadeshtalk::MetAtHome);
        says("Why hast thou come? To marvel at our dome?");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Columns, valkadeshtalk::AskColumns);
        reply(valkadeshtalk::Danger, valkadeshtalk::AskDanger);
        offerChoices();
        return true;
    case valkadeshtalk::Gulthrak:
        // Voresh's talk reads the same flag 394 before it offers the question about Thaddol's
        // house, so this answer opens a topic there.
        setFlag(valkadeshtalk::KnowsThaddol);
        says("Only Thaddol knows the way to Gulthrak.");
        says("His house floats above the city.");
        journalOnce(valkadeshtalk::GulthrakGuard, "Only Thaddol knows the way to Gulthrak; his house floats above the city.");
        // This menu has no way back to the other topics: 8 ends the talk as well, so the columns
        // and the prophecy have to be asked about first.
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(8, "Why dost thou tell me this?");
        offerChoices();
        return true;
    case 8:
        says("I do not wish thee harm.");
        says("But others remember the prophecy.");
        says("I must leave now.");
        end();
        return true;
    // First link of the chain 11, 16, 13, 17. Each later question is offered only by the step
    // before it, so the queen's audience is reached only by way of the stolen Lexicon.
    case valkadeshtalk::Columns:
        says("Our superior technology spares us such problems.");
        says("We have none of them here.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(16, "No problems at all?");
        offerChoices();
        return true;
    case 16:
        says("Not all is perfect.");
        says("Our queen Zhah is upset.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(13, "Why is the queen angry?");
        offerChoices();
        return true;
    case 13:
        says("The Lexicon is our holy book too.");
        says("It has been taken from the void.");
        journalOnce(valkadeshtalk::LexiconGuard, "The gargoyles' Lexicon has been taken from the void.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(17, "I would like to see thy queen.");
        // The two chains join here: 13 and 17 offer the danger question, while 11 and 16 leave it
        // out.
        reply(valkadeshtalk::Danger, valkadeshtalk::AskDanger);
        offerChoices();
        return true;
    case 17:
        says("An audience with the queen needs the Amulet of Singularity.");
        says("And only the queen's power cube opens the doors of her chamber.");
        says("Neither is easily had.");
        journalOnce(valkadeshtalk::QueenGuard, "An audience with the queen needs the Amulet of Singularity and her power cube.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Danger, valkadeshtalk::AskDanger);
        offerChoices();
        return true;
    // Start of the chain 12, 14, 15, 18. Each of its menus keeps the columns topic, so a player
    // can cross to 11 and come back through 13 or 17.
    case valkadeshtalk::Danger:
        says("Thou art the False Prophet of the Book of Prophecy.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Columns, valkadeshtalk::AskColumns);
        reply(14, "What is the Book of Prophecy?");
        offerChoices();
        return true;
    case 14:
        says("It is our holy book.");
        says("It names thee the False Prophet.");
        says("It says thou wilt destroy our race.");
        journalOnce(valkadeshtalk::ProphecyGuard, "The gargoyles' Book of Prophecy names me the False Prophet.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Columns, valkadeshtalk::AskColumns);
        reply(15, "So thou thinkest I will destroy thy race?");
        offerChoices();
        return true;
    case 15:
        says("The book is never wrong.");
        says("Many will try to stop thee.");
        says("But the prophecy cannot be changed.");
        says("So it is written.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Columns, valkadeshtalk::AskColumns);
        reply(18, "I do not plan to destroy thy people.");
        offerChoices();
        return true;
    case 18:
        says("The desecration of the holiest shrine is the third sign.");
        says("The theft of the Lexicon was foretold.");
        says("So was the collapse of the earth, and both have come to pass.");
        says("The third sign is near.");
        reply(valkadeshtalk::Leave, valkadeshtalk::Farewell);
        reply(valkadeshtalk::Gulthrak, valkadeshtalk::AskGulthrak);
        reply(valkadeshtalk::Columns, valkadeshtalk::AskColumns);
        offerChoices();
        return true;
    // Reached only from step 1 after the collapse. It offers no replies and passes straight on to
    // 10.
    case 4:
        says("Thou didst not choose to destroy our race.");
        says("Represent us well.");
        then(10);
        return true;
    // A step of its own, so that the trigger on him comes after the step with his parting words.
    case 10:
        triggerItem(getParticipant(0), 3);
        end();
        return true;
    case valkadeshtalk::Leave:
        end();
        return true;
    default:
        return false;
    }
}
