/*
 * Drives a hostile talk that can end in a brush-off, a fight or a lesson. Step 1 reads the flags
 * left by earlier talks and the avatar's staff level to choose where to resume, and the choices
 * then carry the number of the next step. Small helpers add the replies that recur, and a step
 * calls offerChoices once its list is complete. The bargain runs from 19 through 23, then in a
 * later talk from 4 through 26, 27 and 29 to either the lesson in 28 or the refusal in 30.
 */
#include "talk/dialogues/BakuraConversationProcess.h"

namespace bakuratalk {

constexpr int SentAway = 295;
constexpr int GemQuest = 296;
constexpr int HeardName = 297;
constexpr int Fought = 517;
constexpr int JournalOffer = 621;
// The staff level at which training stops. Step 1 compares with less-than and step 29 with
// equality, so a change here moves both.
constexpr int Master = 3;

constexpr const char* WhatGem = "What is the star gem?";
constexpr const char* WhereGem = "Where can it be found?";
constexpr const char* NeverMind = "Never mind. I am leaving.";
constexpr const char* WillLook = "Fine, I will look for the gem.";

} // namespace bakuratalk

BakuraConversationProcess::BakuraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("BakuraConversationProcess");
    init({Npc});
}

// The helpers from here to skill only add a reply; the caller still has to call offerChoices. The
// order of the calls is the order on screen, which is why sorry comes last in the menus that use
// it.
void BakuraConversationProcess::noHarm()
{
    addReply(10, -1, "I mean no harm.");
}

void BakuraConversationProcess::nothingToFear()
{
    addReply(9, -1, "Thou hast nothing to fear.");
}

void BakuraConversationProcess::threaten()
{
    addReply(11, 2, "I will teach thee to threaten me.");
}

// The gesture is a parameter because step 5 uses another one than the remaining menus; the target
// step 7 is the same for all.
void BakuraConversationProcess::sorry(std::int32_t gesture)
{
    addReply(7, gesture, "Sorry to intrude. I will leave.");
}

void BakuraConversationProcess::skill()
{
    addReply(12, -1, "Thy skill with the staff...");
}

bool BakuraConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
    case 2:
        // The order of these tests matters. A past fight outranks all the rest, so it leads
        // straight to another fight. The quest flag is tested after SentAway because step 23 sets
        // both together. With both set, a staff level of 2 leads to the question about the gem,
        // and a level of 3 to the final dismissal.
        if (getFlag(bakuratalk::Fought)) {
            then(11);
        } else if (!getFlag(bakuratalk::SentAway)) {
            then(6);
        } else if (!getFlag(bakuratalk::GemQuest)) {
            then(5);
        } else if (getStaffLevel() < bakuratalk::Master) {
            then(4);
        } else {
            says("I trained thee as promised. Now get out.", 2);
            end();
        }
        return true;
    case 4:
        says("Back? Hast thou the gem?");
        // Carrying the gem only opens the haggling in step 26; it stays with the avatar until step
        // 28.
        if (hasItem(avatar, StarGem, 0)) {
            avatarSays("Yes, here it is.", 57);
            then(26);
        } else {
            avatarSays("Not yet.", 54);
            then(24);
        }
        return true;
    case 5:
        says("Thou again? Get out before I knock thee out.");
        threaten();
        addReply(19, -1, "Dost thou ever train people in staff fighting?");
        sorry(54);
        offerChoices();
        return true;
    case 6:
        says("Stop right there.", 38);
        says("Thou art not welcome. Turn back and go.", 0);
        noHarm();
        nothingToFear();
        addReply(8, 41, "I am the Avatar.");
        sorry(5);
        offerChoices();
        return true;
    case 7:
        says("Then get going.");
        // Without this flag the next talk would start again at the first warning in step 6 instead
        // of step 5. Steps 17, 20 and 23 set it for the same reason.
        setFlag(bakuratalk::SentAway);
        end();
        return true;
    case 8:
    // Step 15 is the same answer as 8, reached by the detour through 14 when the avatar repeats
    // who he is after having been told off for it before.
    case 15:
        says("I do not care if thou wert Lord Harrowmere. Get out before I crack thy skull.", 55);
        setFlag(bakuratalk::HeardName);
        noHarm();
        nothingToFear();
        threaten();
        sorry(5);
        offerChoices();
        return true;
    case 9:
        says("I am not afraid. The arrogance!", 39);
        noHarm();
        threaten();
        sorry(5);
        offerChoices();
        return true;
    case 10:
        says("Keep thy distance. I came here to get away from people.");
        addReply(13, 100, "Why dost thou not like people?");
        skill();
        sorry(5);
        offerChoices();
        return true;
    case 11:
        // The flag is set before the fight starts, so from then on step 1 comes directly here and
        // no other branch can be reached.
        setFlag(bakuratalk::Fought);
        fightAvatar();
        return true;
    case 12:
        says("I am good with a staff. Never beaten.", 97);
        addReply(19, 60, "Dost thou ever train people?");
        addReply(18, 38, "Never beaten? I can beat thee.");
        addReply(17, 100, "Nothing. I was just noticing.");
        offerChoices();
        return true;
    case 13:
        says("Nosey, aren't we? What kind of a job is asking questions?");
        says("What kind of person does that?", 100);
        addReply(14, 60, "Actually, I am the Avatar.");
        skill();
        sorry(5);
        offerChoices();
        return true;
    case 14:
        // Telling him the title for the first time along this road gives the milder answer in 16,
        // which does not set HeardName. Having used the reply in step 6 earlier gives 15, with the
        // choice to threaten him.
        then(getFlag(bakuratalk::HeardName) ? 15 : 16);
        return true;
    case 16:
        says("I do not care who the Avatar is. Go away.", 107);
        skill();
        sorry(5);
        offerChoices();
        return true;
    case 17:
        says("I have no time or interest. Get out.", 0);
        setFlag(bakuratalk::SentAway);
        end();
        return true;
    case 18:
        says("Then let's see thee try.", 2);
        then(11);
        return true;
    case 19:
        says("Train thee? What dost thou give in return?");
        avatarSays("Gold.");
        says("A hermit has no use for gold. Thou art an adventurer, right?");
        avatarSays("Right.");
        says("Find the star gem and I will train thee.");
        journalOnce(bakuratalk::JournalOffer, "Bakura will train me in the staff for the star gem.");
        // Agreeing to look is not offered yet: the player must first ask one of the two questions,
        // and both 21 and 22 then add it. Refusing goes to 20, which marks the avatar as sent away
        // but leaves the quest flag unset, so step 5 can raise the training again.
        addReply(22, -1, bakuratalk::WhatGem);
        addReply(21, -1, bakuratalk::WhereGem);
        addReply(20, 54, bakuratalk::NeverMind);
        offerChoices();
        return true;
    case 20:
        says("Suits me fine.");
        setFlag(bakuratalk::SentAway);
        end();
        return true;
    case 21:
        says("If I knew that, I would have it.");
        addReply(22, -1, bakuratalk::WhatGem);
        addReply(23, 57, bakuratalk::WillLook);
        addReply(20, 54, bakuratalk::NeverMind);
        offerChoices();
        return true;
    case 22:
        says("A magical gem, the only thing I value.");
        addReply(23, 57, bakuratalk::WillLook);
        addReply(21, -1, bakuratalk::WhereGem);
        addReply(20, 54, bakuratalk::NeverMind);
        offerChoices();
        return true;
    case 23:
        says("Start looking now. Goodbye.");
        setFlag(bakuratalk::SentAway);
        // Only this answer starts the quest. It makes step 1 ask for the gem in later talks while
        // the staff level is below Master.
        setFlag(bakuratalk::GemQuest);
        end();
        return true;
    case 24:
        says("Get out until thou hast the gem.", 2);
        end();
        return true;
    // Keeping the gem after showing it leads to the fight, and so closes the way to training for
    // good through the flag set in step 11.
    case 25:
        says("The rat broke the deal! Give me the gem.", 2);
        then(11);
        return true;
    case 26:
        says("Hand it over.");
        avatarSays("First tell me what it does.");
        says("I do not care.", 0);
        avatarSays("Then no stone.", 54);
        says("It increases the damage of a strike.", 101);
        addReply(27, 125, "All right, but then the training.");
        addReply(25, -1, "I keep the gem, then.");
        offerChoices();
        return true;
    case 27:
        says("Yes, I will train thee.", 59);
        then(29);
        return true;
    case 29:
        if (getStaffLevel() == bakuratalk::Master) {
            says("I have taught thee all I can.", 0);
            end();
        } else {
            // Both conditions must hold: a staff level of 2 with dexterity 3 gets the lesson,
            // while staff 1 with dexterity 5, or staff 2 with dexterity 2, goes to step 30.
            then(getDexterityLevel(avatar) > 2 && getStaffLevel() > 1 ? 28 : 30);
        }
        return true;
    case 28:
        says("Spin the staff, so, to block the thrusts.");
        // The gem changes hands here and nowhere else, so an avatar turned away in step 30 keeps
        // it and can return. The rise in level belongs with the payment: once the level reaches
        // Master, step 1 no longer asks for the gem.
        takeItem(avatar, StarGem, 0);
        giveItem(getParticipant(0), StarGem, 0, 1);
        raiseStaffLevel();
        then(31);
        return true;
    case 31:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 30:
        // Tells which condition failed in step 29. A staff level below 2 is named first, even if
        // dexterity is short as well; with level 2 the fault can only be a dexterity of 2 or less.
        if (getStaffLevel() < 2) {
            says("The staff is complex.");
            says("It takes a skill thou lackest.");
            says("Go practise, then come back.", 38);
        } else {
            says("The staff is complex.", 45);
            says("It takes a speed and agility thou lackest.", 38);
            says("Go practise, then come back.", 57);
        }
        end();
        return true;
    case 100:
        says("That's it. Thou hast it.", 57);
        says("Now leave me in peace.");
        end();
        return true;
    default:
        return false;
    }
}
