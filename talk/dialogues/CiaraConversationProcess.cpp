/*
 * Drives a bargain, a key for a cube, as numbered steps. Lasting state is kept in flags: 137 once
 * the avatar agrees to look for the key, 138 once she has given her name, 136 and 465 for what she
 * has told, 445 for the trade. The small helpers queue replies that several steps share but show
 * nothing themselves, so a step must call offerChoices after them. A typical path is 5, 6, 10, 12,
 * 28, 14 in one talk and 1, 4, 22 in a later one.
 */
#include "talk/dialogues/CiaraConversationProcess.h"

namespace {

constexpr int ToldOfRoom = 136;
constexpr int LooksForKey = 137;
constexpr int KnowsName = 138;
constexpr int FoundRoom = 139;
constexpr int KnowsCubes = 140;
constexpr int RefusedRudely = 141;
constexpr int KeyTraded = 445;
constexpr int ToldOfMage = 465;
constexpr int JournalMageRoom = 624;

} // namespace

CiaraConversationProcess::CiaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("CiaraConversationProcess");
    init({Npc});
}

void CiaraConversationProcess::whoIsShe()
{
    addReply(8, -1, "Who art thou?");
}

// The target is left to the caller: 9 is the plain goodbye, while step 4 passes 25, which forwards
// to 23, the answer for a key not yet found.
void CiaraConversationProcess::mustBeGoing(std::int32_t next)
{
    addReply(next, 11, "I must be going. Goodbye.");
}

void CiaraConversationProcess::treasureHunter()
{
    addReply(7, 100, "A treasure hunter?");
}

void CiaraConversationProcess::onAQuest()
{
    addReply(6, 54, "I am not here just to kill monsters. I am on a quest.");
}

// The gesture applies only to the reply that uses her name; whoIsShe has its own. This is also the
// sole way to step 11, so that step is closed until 138 is set.
void CiaraConversationProcess::busyOrWho(std::int32_t gesture)
{
    if (getFlag(KnowsName))
        addReply(11, gesture, "I am very busy, Ciara.");
    else
        whoIsShe();
}

bool CiaraConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // With 137 clear she treats the avatar as a newcomer at 5. With 137 and 445 both set there
        // is only a short goodbye; with 137 set and 445 clear she asks about the key at 4.
        if (!getFlag(LooksForKey)) {
            then(5);
        } else if (getFlag(KeyTraded)) {
            says("We will talk later. I am off to the treasure room.");
            end();
        } else {
            then(4);
        }
        return true;
    case 2:
        // Step 12 sets 136, so she speaks of a return only after telling of the room.
        if (getFlag(ToldOfRoom))
            saysUnstaged(Npc, "So thou art back.", true);
        else
            saysUnstaged(Npc, "What have we here?", true);
        end();
        return true;
    case 4:
        says("Didst thou find the key of the treasure room?");
        // Step 28 is where she first speaks of the mage; before that this reply would refer to
        // someone the avatar has not heard of.
        if (getFlag(ToldOfMage))
            addReply(26, 100, "I did not find the mage.");
        // Offered only with the key in hand, because step 22 takes it without testing again.
        if (hasItem(avatar, Key, 0))
            addReply(22, 125, "Yes, I have the key.");
        addReply(23, 54, "No, not yet.");
        whoIsShe();
        mustBeGoing(25);
        offerChoices();
        return true;
    case 5:
        says("Another treasure hunter?");
        says("No, by thy looks a hero come to kill monsters.", 5);
        whoIsShe();
        treasureHunter();
        onAQuest();
        offerChoices();
        return true;
    case 6:
        says("Of course, an important quest. But how about helping me?", 32);
        busyOrWho(-1);
        addReply(10, 60, "How can I help?");
        treasureHunter();
        mustBeGoing(9);
        offerChoices();
        return true;
    case 7:
        says("Dungeons are full of treasure. Everybody knows that.", 57);
        whoIsShe();
        onAQuest();
        offerChoices();
        return true;
    case 8:
        says("Thou first. Thy name, and then mine.", 27);
        addReply(20, -1, "My name is not important.");
        addReply(19, 41, "I am the Avatar.");
        offerChoices();
        return true;
    case 9:
        says("Come back and visit.", 27);
        end();
        return true;
    case 10:
        says("I have looked for a treasure room a long time.", 5);
        says("I think I found it, but the door is locked.", 16);
        whoIsShe();
        addReply(13, -1, "Tell me of the cube thou hast found.");
        addReply(12, 60, "Thou lookest for a treasure room?");
        mustBeGoing(9);
        offerChoices();
        return true;
    case 11:
        says("Too busy to help a lady?", 97);
        avatarSays("I have important things to do.");
        says("Helping a lady is not important? Fine.", 97);
        addReply(10, 100, "What can I do to help?");
        addReply(29, 54, "I have no time for this nonsense. Goodbye.");
        offerChoices();
        return true;
    case 12:
        says("It is piled with gold and gems.");
        says("Pirates or a dragon hoarded it.", 26);
        says("Hast thou got into that room?");
        setFlag(ToldOfRoom);
        // With 139 set the talk skips her account of the mage and goes by 27 to the question at 4;
        // otherwise 28 tells of him and asks for help.
        if (getFlag(FoundRoom)) {
            avatarSays("I think I found that room.");
            then(27);
        } else {
            avatarSays("No. I am not treasure hunting, I am...", 53);
            then(28);
        }
        return true;
    case 13:
        says("The cube is odd. I keep it in case the treasure fails me.", 100);
        // With 140 set the avatar knows what the cube does and may press for it: 17 sets 137
        // itself, while 18 leads to the promise at 14 or to a goodbye. Otherwise she proposes the
        // exchange herself.
        if (getFlag(KnowsCubes)) {
            avatarSays("That is one of the power cubes that power down the barrier.");
            addReply(18, 2, "Then give me that cube now.");
            addReply(17, 38, getFlag(KnowsName) ? "I need that cube for my quest, Ciara." : "I need that cube for "
                                                                                              "my quest.");
            addReply(9, -1, "I must be going.");
            whoIsShe();
        } else {
            avatarSays("That is odd.", 57);
            says("I will give thee the cube for the key of the treasure room.", 92);
            addReply(15, 54, "I am busy. Find thine own treasure.");
            addReply(14, 57, "I will look for the key.");
            whoIsShe();
        }
        offerChoices();
        return true;
    case 14:
        says("Thank thee. There is a reward for the key.");
        // This flag is the promise: until the trade is done, it makes a talk opened at step 1 go
        // to the question about the key.
        setFlag(LooksForKey);
        end();
        return true;
    case 15:
        says("A fine man, who won't help a lady. Do not look to me for help.", 38);
        addReply(16, 60, "How could thou help me?");
        addReply(14, 60, "I will look for the key.");
        offerChoices();
        return true;
    case 16:
        // Refusing changes no flag, so if 137 was clear, a later talk at step 1 starts at 5 again.
        says("What goes around comes around. Thou mayst need the cube.", 32);
        end();
        return true;
    case 17:
        says("The key for the cube, gladly.", 32);
        setFlag(LooksForKey);
        end();
        return true;
    case 18:
        says("How forceful.", 27);
        says("The key for the cube.", 32);
        addReply(14, 57, "I will look for the key.");
        mustBeGoing(9);
        offerChoices();
        return true;
    case 19:
        says("So thou art the Avatar, a hero after all. My name is Ciara.", 27);
        // Set only here, so keeping one's name back at 24 leaves her name unknown and "Who art
        // thou?" on offer.
        setFlag(KnowsName);
        addReply(21, -1, "What art thou doing here?");
        onAQuest();
        mustBeGoing(9);
        offerChoices();
        return true;
    case 20:
        says("Don't be shy. Art thou a criminal?");
        addReply(19, 41, "I am the Avatar.");
        addReply(24, 38, "I do not want to tell my name.");
        offerChoices();
        return true;
    case 21:
        says("I hunt treasure in a room of this place.", 65);
        says("A little of it would set me up for life. Wouldst thou help a lady?");
        // Only step 19 leads here, and it has just set 138, so this queues the reply with her name
        // and gesture 5.
        busyOrWho(5);
        addReply(10, 60, "How can I help?");
        mustBeGoing(9);
        offerChoices();
        return true;
    case 22:
        says("Hand it over.", 126);
        // Each thing is taken from its holder before it is given to the other: the key changes
        // hands first, then the cube.
        takeItem(avatar, Key, 0);
        giveItem(getParticipant(0), Key, 0, 1);
        says("A deal is a deal. Here is the cube. I am off to the treasure room.", 125);
        addGesture(avatar, 126, 0);
        takeItem(getParticipant(0), Cube, 0);
        giveItem(avatar, Cube, CubeTag, 1);
        // Flag 445 serves twice, as the guard of this entry and as the mark of the trade that step
        // 1 reads; no separate setFlag marks the trade.
        journalOnce(KeyTraded, "I gave Ciara the key of the treasure room and got the red cube.");
        end();
        return true;
    case 23:
        says("Keep looking. Bye.", 107);
        end();
        return true;
    case 24:
        says("Then I have nothing more to say. Goodbye.");
        end();
        return true;
    case 25:
        then(23);
        return true;
    case 26:
        says("The mage was last seen in his room in the north-west of the dungeon.", 101);
        journalOnce(JournalMageRoom, "The mage with the key was last seen in his room in the north-west.");
        end();
        return true;
    case 27:
        avatarSays("The room lies in the south-west of the dungeon.");
        then(4);
        return true;
    case 28:
        says("On a quest, I know.", 57);
        says("Keep an eye out for the key. A crazy old mage has it.", 27);
        says("He attacks me whenever I try to talk to him.");
        says("Wilt thou please help?", 64);
        // Flag 465 is likewise both guard and state: step 4 reads it to offer the reply about the
        // mage.
        journalOnce(ToldOfMage, "A crazy old mage has the key of Ciara's treasure room.");
        addReply(15, 54, "I am busy. Find thine own treasure.");
        addReply(14, 57, "I will look for the key.");
        addReply(13, -1, "Tell me of the cube.");
        treasureHunter();
        whoIsShe();
        offerChoices();
        return true;
    case 29:
        says("Fine. Go, then.", 2);
        // This angry parting is recorded in 141, whereas the plain goodbye at 9 records nothing.
        setFlag(RefusedRudely);
        end();
        return true;
    case 30:
        says("The mage was last seen in his room in the north-west of the dungeon.", 101);
        addReply(15, 54, "I am busy. Find thine own treasure.");
        addReply(14, 58, "I will look for the key.");
        addReply(13, -1, "Tell me of the cube.");
        whoIsShe();
        offerChoices();
        return true;
    default:
        return false;
    }
}
