/*
 * Plays a talk as numbered states, where three flags remember earlier meetings and choose where
 * the next one starts. States 1 and 2 are the ways in, since no other state leads to them. Threats
 * run through 12, 6, 4 and 5 towards the fight in 10, or through 4 to the begging scene in 7.
 * States 11 and 13 to 16 are spoken by a second character.
 */
#include "talk/dialogues/CiredlaConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"

namespace {

constexpr const char* NoWish = "I have no wish to fight thee.";
constexpr const char* TryIt = "Come and try to take my head.";
constexpr const char* HowHelp = "How can I help thee?";
constexpr const char* Coward = "Thou didst turn into a coward.";

// Keeps a line and its gesture together, so one random pick supplies both.
struct Cower {
    const char* text;
    std::int32_t gesture;
};
constexpr Cower Cowering[3] = {
    {"Wait, stop! Do not hurt me!", 64}, {"I do not want to fight. Leave me alone.", 53}, {"Go away! Do not hurt me!", 64}};

} // namespace

CiredlaConversationProcess::CiredlaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CiredlaConversationProcess");
    init({Npc});
}

bool CiredlaConversationProcess::step(std::int32_t current)
{
    NPCRecord* ciredla = getParticipant(0);
    // He is not among the participants given to init, so his record is fetched by number.
    NPCRecord* alderic = getNpcRecord(Alderic);
    switch (current) {
    case 1:
        // The order of the tests matters because several flags can be set together. State 8, for
        // example, leaves both Begged and Spared set, and Begged wins here. State 11 needs Spared
        // with the other two clear.
        if (getFlag(Begged)) {
            // The 3 must stay equal to the length of Cowering, because the result indexes that
            // array.
            const Cower& line = Cowering[randomBelow(3)];
            speak(ciredla, line.text, line.gesture);
            end();
        } else if (getFlag(Fought)) {
            then(10);
        } else {
            then(getFlag(Spared) ? 11 : 12);
        }
        return true;
    case 2:
        // Unlike state 1, this one stays silent once Begged is set and does not look at Spared.
        if (getFlag(Begged))
            end();
        else
            then(getFlag(Fought) ? 10 : 12);
        return true;
    case 4:
        speak(ciredla, "I will take thy head, Avatar!");
        addReply(5, -1, NoWish);
        // This is the one way to the begging scene: 12 to 4 to 7, with or without 6 in between.
        addReply(7, -1, "I hear thee talk, but I see no deeds.");
        offerChoices();
        return true;
    case 5:
        speak(ciredla, "That is the fear of death speaking. Prepare thyself!");
        then(10);
        return true;
    case 6:
        speak(ciredla, "I am the Scaleguard who will take thy life.");
        addReply(5, -1, NoWish);
        addReply(4, -1, TryIt);
        offerChoices();
        return true;
    case 7:
        speak(ciredla, "Stay where thou art!");
        say(makeLine(ciredla, "One move, and I call every Scaleguard here!", -1, 0), 60, 1250, 0, 1, 100);
        speak(avatarRecord(), "Enough. Draw thy weapon.");
        speak(ciredla, "Please, do not hurt me!");
        // Set before the choice is offered, so it holds whichever reply is taken.
        setFlag(Begged);
        addReply(9, -1, "Thou didst start this. Now I will finish it.");
        addReply(8, -1, "Stay there and quiver, coward.");
        offerChoices();
        return true;
    case 8:
        speak(ciredla, "Thank thee! I will stay right here.");
        setFlag(Spared);
        end();
        return true;
    case 9:
        speak(ciredla, "No, please!");
        then(10);
        return true;
    case 10:
        // States 1, 2, 5 and 9 all come here to fight, so setting the flag at this point covers
        // each route.
        setFlag(Fought);
        fightAvatar();
        return true;
    case 11:
        speak(alderic, "I behaved shamefully, Avatar. I beg thy forgiveness.");
        addReply(15, -1, HowHelp);
        addReply(14, -1, Coward);
        addReply(13, -1, "There is no need to ask forgiveness.");
        offerChoices();
        return true;
    case 12:
        speak(ciredla, "I will bring thy head to the Usurper!");
        addReply(6, -1, "Who art thou?");
        addReply(5, -1, NoWish);
        addReply(4, -1, TryIt);
        offerChoices();
        return true;
    case 13:
        speak(alderic, "Something of the Usurper's corrupted me and drained my courage.");
        speak(alderic, "I even renounced my sovereign.");
        speak(alderic, "Something thou didst set me free.");
        addReply(15, -1, HowHelp);
        addReply(14, -1, Coward);
        addReply(16, -1, "It was not thy fault. The column corrupted thee.");
        offerChoices();
        return true;
    case 14:
        speak(alderic, "My deeds will haunt me. I go back to the ruler to confess.");
        end();
        return true;
    case 15:
        speak(alderic, "Thou hast helped me already. I go back to the ruler.");
        addGesture(alderic, 12, 8000);
        end();
        return true;
    case 16:
        speak(alderic, "Be that as it may, I go back to the ruler.");
        end();
        return true;
    default:
        return false;
    }
}
