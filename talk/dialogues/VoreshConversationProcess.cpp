/*
 * Plays a test of loyalty whose answers lead either to a menu of topics or to a fight. Steps 1 and
 * 2 are the ways in, and both look at the Attacked flag first, so a quarrel once begun is taken up
 * again in the next talk. The path 9, 12, 14 opens the menu built by topics; a refusal or the
 * Avatar's name goes through 19 to 7, where he turns hostile.
 */
#include "talk/dialogues/VoreshConversationProcess.h"

namespace voreshtalk {

constexpr int DomeCollapsed = 189;
constexpr int KnowsThaddol = 394;
constexpr int Served = 411;
constexpr int Attacked = 469;
constexpr int TempleGuard = 540;
constexpr int HouseGuard = 541;

// Each number serves as reply target, as case label and as the argument that tells topics what to
// leave out.
constexpr std::int32_t Leave = 8;
constexpr std::int32_t Temple = 15;
constexpr std::int32_t Dome = 13;
constexpr std::int32_t House = 16;
constexpr std::int32_t Name = 18;

constexpr const char* DeathCry = "Death to the False Prophet!";
constexpr const char* CannotHelp = "I cannot help thee.";

} // namespace voreshtalk

VoreshConversationProcess::VoreshConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("VoreshConversationProcess");
    init({Npc});
}

// Rebuilds the menu after an answer without the topic just answered; earlier ones come back. For
// example, topics(15) offers farewell, the dome, the name and, with KnowsThaddol set, the house.
// Step 14 passes 0, which matches no topic. It calls offerChoices itself, so replies must not be
// added after it.
void VoreshConversationProcess::topics(std::int32_t skipped)
{
    reply(voreshtalk::Leave, "Farewell.");
    if (skipped != voreshtalk::Temple)
        reply(voreshtalk::Temple, "Tell me about the Temple of Singularity.");
    if (skipped != voreshtalk::Dome)
        reply(voreshtalk::Dome, "Tell me about the dome.");
    // Flag 394 is the one Valkadesh's talk sets when he names Thaddol.
    if (skipped != voreshtalk::House && getFlag(voreshtalk::KnowsThaddol))
        reply(voreshtalk::House, "Where is Thaddol's house?");
    if (skipped != voreshtalk::Name)
        reply(voreshtalk::Name, "What is thy name?");
    offerChoices();
}

bool VoreshConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The order ranks the flags: hostility over the collapse, the collapse over service done.
        // With all three set he still cries out and fights.
        if (getFlag(voreshtalk::Attacked)) {
            says(voreshtalk::DeathCry);
            then(7);
        } else if (getFlag(voreshtalk::DomeCollapsed)) {
            end();
        } else if (getFlag(voreshtalk::Served)) {
            says("I have already spoken with thee, and I am busy.");
            end();
        } else {
            then(4);
        }
        return true;
    case 2:
        if (getFlag(voreshtalk::Attacked)) {
            says(voreshtalk::DeathCry);
            then(7);
        } else {
            if (getFlag(voreshtalk::DomeCollapsed))
                says("Now I know thou art the False Prophet, come to destroy us.");
            end();
        }
        return true;
    case 4:
        says("Why does a wingless sub-creature approach me?");
        reply(voreshtalk::Leave, "Farewell.");
        reply(9, "I am merely lost, seeking Gulthrak.");
        reply(10, "I am the Avatar, seeking Gulthrak.");
        offerChoices();
        return true;
    case 9:
        says("A lie!");
        says("Thou hast come to see our wonders, or our temple, I suppose.");
        says("I allow thee to help our righteous cause.");
        reply(voreshtalk::Leave, "Farewell.");
        reply(11, voreshtalk::CannotHelp);
        reply(12, "What wouldst thou like me to do?");
        offerChoices();
        return true;
    case 12:
        says("Exterminate the wingless.");
        says("Be proud of the honour.");
        reply(voreshtalk::Leave, "Farewell.");
        reply(11, voreshtalk::CannotHelp);
        reply(14, "Thou dost honour me.");
        offerChoices();
        return true;
    // Naming the Avatar and refusing count alike. The refusal is offered both before and after he
    // says what he wants.
    case 10:
    case 11:
        then(19);
        return true;
    case 19:
        says("False Prophet! Traitor!");
        then(7);
        return true;
    // The hostile paths from 1, 2 and 19 meet here. The flag is what brings the next talk, by
    // either entry, back to this step.
    case 7:
        setFlag(voreshtalk::Attacked);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 14:
        // Set on agreeing, before a topic is asked. A player who leaves at once loses the answers,
        // since step 1 then only says that he is busy.
        setFlag(voreshtalk::Served);
        says("An observant wingless one.");
        topics(0);
        return true;
    case voreshtalk::Dome:
        says("Thaddol built the dome. It will last a thousand years.");
        topics(voreshtalk::Dome);
        return true;
    case voreshtalk::Temple:
        says("The temple is the shrine of our philosophy. It holds the Amulet of Singularity.");
        journalOnce(voreshtalk::TempleGuard, "The Temple of Singularity holds the Amulet of Singularity.");
        topics(voreshtalk::Temple);
        return true;
    case voreshtalk::House:
        says("Thaddol's workshop floats in the south-east of the city.");
        journalOnce(voreshtalk::HouseGuard, "Thaddol's workshop floats in the south-east of the city.");
        topics(voreshtalk::House);
        return true;
    case voreshtalk::Name:
        says("I am Voresh, third assistant to the queen's assistant.");
        topics(voreshtalk::Name);
        return true;
    case voreshtalk::Leave:
        end();
        return true;
    default:
        return false;
    }
}
