/*
 * Runs a guard's talk about a haunted Bastion and a stolen chalice, following the quest through
 * story flags. Entry 1 picks the opening for a normal talk, and entry 100 is a separate scene that
 * reports on the haunting. Before the chalice is back, 10 and 14 offer questions that end in 4, 5
 * or 6. Once it is back, 9, 7, 8 and 11 form a loop about honor that only Leave ends. Entry 100
 * also feeds entry 1, because its last stage sets the flag that replaces the loop with the short
 * speech in 12.
 */
#include "talk/regions/VidosConversationProcess.h"

namespace vidostalk {

constexpr int HonorCleansed = 117;
constexpr int PeopleConvinced = 120;
constexpr int ChaliceRetrieved = 121;
constexpr int FacedGhosts = 125;
constexpr int GhostRaised = 126;
constexpr int ChaliceEmpowered = 127;
// Each of these three numbers goes with one journal text in journalOnce. The loop can pass the
// same entry more than once in a talk, for example 7, 11 and 7 again.
constexpr int ProblemGuard = 700;
constexpr int StrangerGuard = 701;
constexpr int SigilGuard = 702;

constexpr const char* Leave = "I must be going.";
constexpr const char* NotAfraid = "I am not afraid of ghosts.";
constexpr const char* MayEnter = "May I enter the Bastion?";

} // namespace vidostalk

VidosConversationProcess::VidosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("VidosConversationProcess");
    init({Npc});
}

// Ends with offerChoices, so nothing may be queued after it. It gives 7 and 8 the same way on, to
// 11, which leads back to both of them.
void VidosConversationProcess::leaveOrSigil()
{
    reply(4, vidostalk::Leave);
    reply(11, "How is the chalice placed in the statue?");
    offerChoices();
}

bool VidosConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Flag 120 counts only once the chalice is retrieved: with 120 set and 121 clear the talk
        // still opens at 10. With 121 set it decides between the thoughtful 12 and the scornful 9.
        if (getFlag(vidostalk::HonorCleansed))
            then(13);
        else if (getFlag(vidostalk::ChaliceRetrieved))
            then(getFlag(vidostalk::PeopleConvinced) ? 12 : 9);
        else
            then(10);
        return true;
    case 100:
        // The flags are read as stages, and the first one still clear picks the lines. With 125
        // set and 126 clear he is glad the avatar came out alive, whatever 127 holds.
        if (!getFlag(vidostalk::FacedGhosts)) {
            says("Do not go into the Bastion, stranger. It is haunted.");
        } else if (!getFlag(vidostalk::GhostRaised)) {
            says("Thou didst come out alive! I am glad of it.");
            says("But the ghosts come back every night.");
        } else if (!getFlag(vidostalk::ChaliceEmpowered)) {
            says("The ghosts have calmed down of late.");
        } else {
            says("The chalice's power is proved before our eyes.");
            says("Take the chalice along with thee, Avatar.");
            says("Now I see it: honor comes from within, not from a cup.");
            // Set only at the last stage. Entry 1 here then prefers 12 to 9, and Synnovea's entry
            // 1 reads the same number to choose her change of heart.
            setFlag(vidostalk::PeopleConvinced);
        }
        end();
        return true;
    case 4:
        end();
        return true;
    case 5:
        says("Thou wilt feel otherwise once thou comest out. If thou dost.");
        end();
        return true;
    case 6:
        says("Go in if thou art fool enough.");
        end();
        return true;
    case 7:
        says("Aye, a cup is a cup.");
        says("There is a stranger at the inn who talks of nothing but honor. Talk to him if thou wilt.");
        journalOnce(vidostalk::StrangerGuard, "Vidos spoke of a stranger at the inn who talks endlessly about honor.");
        leaveOrSigil();
        return true;
    case 8:
        says("Honor meant something long ago.");
        says("Ask the stranger at the inn; he never stops talking of it.");
        leaveOrSigil();
        return true;
    case 9:
        says("Greetings. I see thou hast brought back that cup.");
        says("Much good it will do. It is useless.");
        reply(4, vidostalk::Leave);
        reply(7, "Thou art right, it means nothing.");
        reply(8, "It is the symbol of honor!");
        offerChoices();
        return true;
    case 10:
        ScriptedDialogue::says(0, "What is the matter here?");
        says("The Chalice of Honor was stolen from the statue.");
        says("Since then the spirits of the paladins haunt the Bastion and attack anyone who enters.");
        journalOnce(vidostalk::ProblemGuard, "The Chalice of Honor was stolen from Ravuvor's statue and paladin spirits haunt "
                                  "the Bastion.");
        // Worded differently from Leave but goes to the same silent ending in 4.
        reply(4, "I want no part of this.");
        reply(5, vidostalk::NotAfraid);
        reply(6, vidostalk::MayEnter);
        reply(14, "Didst thou help those who were attacked?");
        offerChoices();
        return true;
    case 11:
        says("Set it at the foot of the statue and it is placed. But it is just a cup.");
        journalOnce(vidostalk::SigilGuard, "The chalice is placed by setting it at the foot of the statue in Ravuvor.");
        reply(4, vidostalk::Leave);
        reply(7, "Thou art right, it means nothing.");
        reply(8, "It is the symbol of honor!");
        offerChoices();
        return true;
    case 12:
        says("I have thought about what thou didst.");
        says("I shall do my job better from now on.");
        end();
        return true;
    case 13:
        says("Thank thee, Avatar.");
        says("Thou hast reminded us all of our honor.");
        end();
        return true;
    case 14:
        says("Helping them is not my job.");
        // The menu of 10 without the question just asked, so 14 cannot be repeated within a talk.
        reply(4, vidostalk::Leave);
        reply(5, vidostalk::NotAfraid);
        reply(6, vidostalk::MayEnter);
        offerChoices();
        return true;
    default:
        return false;
    }
}
