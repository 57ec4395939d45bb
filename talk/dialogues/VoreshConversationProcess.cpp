#include "talk/dialogues/VoreshConversationProcess.h"

namespace {

constexpr int DomeCollapsed = 189;
constexpr int KnowsThaddol = 394;
constexpr int Served = 411;
constexpr int Attacked = 469;
constexpr int TempleGuard = 540;
constexpr int HouseGuard = 541;

constexpr std::int32_t Leave = 8;
constexpr std::int32_t Temple = 15;
constexpr std::int32_t Dome = 13;
constexpr std::int32_t House = 16;
constexpr std::int32_t Name = 18;

constexpr const char* DeathCry = "Death to the False Prophet!";
constexpr const char* CannotHelp = "I cannot help thee.";

} // namespace

VoreshConversationProcess::VoreshConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("VoreshConversationProcess");
    init({Npc});
}

void VoreshConversationProcess::topics(std::int32_t skipped)
{
    reply(Leave, "Farewell.");
    if (skipped != Temple)
        reply(Temple, "Tell me about the Temple of Singularity.");
    if (skipped != Dome)
        reply(Dome, "Tell me about the dome.");
    if (skipped != House && getFlag(KnowsThaddol))
        reply(House, "Where is Thaddol's house?");
    if (skipped != Name)
        reply(Name, "What is thy name?");
    offerChoices();
}

bool VoreshConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (getFlag(Attacked)) {
            says(DeathCry);
            then(7);
        } else if (getFlag(DomeCollapsed)) {
            end();
        } else if (getFlag(Served)) {
            says("I have already spoken with thee, and I am busy.");
            end();
        } else {
            then(4);
        }
        return true;
    case 2:
        if (getFlag(Attacked)) {
            says(DeathCry);
            then(7);
        } else {
            if (getFlag(DomeCollapsed))
                says("Now I know thou art the False Prophet, come to destroy us.");
            end();
        }
        return true;
    case 4:
        says("Why does a wingless sub-creature approach me?");
        reply(Leave, "Farewell.");
        reply(9, "I am merely lost, seeking Gulthrak.");
        reply(10, "I am the Avatar, seeking Gulthrak.");
        offerChoices();
        return true;
    case 9:
        says("A lie!");
        says("Thou hast come to see our wonders, or our temple, I suppose.");
        says("I allow thee to help our righteous cause.");
        reply(Leave, "Farewell.");
        reply(11, CannotHelp);
        reply(12, "What wouldst thou like me to do?");
        offerChoices();
        return true;
    case 12:
        says("Exterminate the wingless.");
        says("Be proud of the honour.");
        reply(Leave, "Farewell.");
        reply(11, CannotHelp);
        reply(14, "Thou dost honour me.");
        offerChoices();
        return true;
    case 10:
    case 11:
        then(19);
        return true;
    case 19:
        says("False Prophet! Traitor!");
        then(7);
        return true;
    case 7:
        setFlag(Attacked);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 14:
        setFlag(Served);
        says("An observant wingless one.");
        topics(0);
        return true;
    case Dome:
        says("Thaddol built the dome. It will last a thousand years.");
        topics(Dome);
        return true;
    case Temple:
        says("The temple is the shrine of our philosophy. It holds the Amulet of Singularity.");
        journalOnce(TempleGuard, "The Temple of Singularity holds the Amulet of Singularity.");
        topics(Temple);
        return true;
    case House:
        says("Thaddol's workshop floats in the south-east of the city.");
        journalOnce(HouseGuard, "Thaddol's workshop floats in the south-east of the city.");
        topics(House);
        return true;
    case Name:
        says("I am Voresh, third assistant to the queen's assistant.");
        topics(Name);
        return true;
    case Leave:
        end();
        return true;
    default:
        return false;
    }
}
