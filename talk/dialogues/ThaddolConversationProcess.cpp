/*
 * Drives a branching talk whose opening depends on three story flags tested in state 1. Before the
 * dome falls, the branches circle around one request until the avatar refuses in state 16 or
 * accepts the cube in state 17, and each outcome sets a flag that changes the next opening. After
 * the fall, state 4 leads through two answers that can come in either order and meet in state 18.
 * The replies of the first part mostly go through options(), which ties each state number to its
 * text.
 */
#include "talk/dialogues/ThaddolConversationProcess.h"

namespace {

constexpr int DomeCollapsed = 189;
constexpr int OstrevanAccused = 202;
constexpr int GaveCube = 430;
constexpr int RefusedStatue = 431;
// These two ids go to journalOnce, as the player can return to the Gulthrak and Deresh answers
// within one talk and the note should not be written again.
constexpr int GulthrakGuard = 542;
constexpr int DereshGuard = 731;
constexpr int CubeTag = 24;
constexpr int CrystalTag = 15;

// States that are offered from several places have names; these numbers must agree with the cases
// in both options() and step().
constexpr std::int32_t Leave = 6;
constexpr std::int32_t Deresh = 7;
constexpr std::int32_t Need = 8;
constexpr std::int32_t Who = 9;
constexpr std::int32_t Gulthrak = 11;

constexpr const char* NoTime = "I have no time for thy statue.";
constexpr const char* WillActivate = "I will activate it.";
constexpr const char* Teleporter =
    "The queen's chamber holds a teleporter. It works only with a living gargoyle standing on it.";
constexpr const char* TeleporterNote = "A teleporter in the queen's chamber needs a living gargoyle on it.";
constexpr const char* CrystalNote = "Thaddol's crystal will find the power cube hidden in his workshop.";

} // namespace

ThaddolConversationProcess::ThaddolConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ThaddolConversationProcess");
    init({Npc});
}

void ThaddolConversationProcess::options(std::initializer_list<std::int32_t> states)
{
    for (std::int32_t next : states) {
        switch (next) {
        case Leave:
            reply(Leave, "Farewell.");
            break;
        case Deresh:
            // Lists may name Deresh without testing the flag themselves. With it clear, the five
            // entries of state 5 give four replies: farewell, need, Gulthrak and who.
            if (getFlag(OstrevanAccused))
                reply(Deresh, "Didst thou kill Ostrevan's brother Deresh?");
            break;
        case Need:
            reply(Need, "What dost thou need?");
            break;
        // Both states ask the same question, so the reply carries the number that was listed,
        // which later decides the follow-up replies.
        case Who:
        case 15:
            reply(next, "Who art thou?");
            break;
        case Gulthrak:
            reply(Gulthrak, "Canst thou help me find Gulthrak?");
            break;
        case 16:
            reply(16, NoTime);
            break;
        case 17:
            reply(17, WillActivate);
            break;
        default:
            break;
        }
    }
    offerChoices();
}

bool ThaddolConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The collapse is tested first because it overrides both earlier outcomes: an avatar who
        // already holds the cube or has refused still gets the repentant talk in state 4.
        if (getFlag(DomeCollapsed)) {
            then(4);
        } else if (getFlag(GaveCube)) {
            says("Why hast thou not activated the queen's sculpture yet?");
            says("Go, and do as thou wert told.");
            end();
        } else {
            // After a refusal the introduction is skipped and state 14 goes straight to the
            // demand.
            then(getFlag(RefusedStatue) ? 14 : 5);
        }
        return true;
    case 5:
        says("Why art thou late?");
        says("I need help with the queen's statue.");
        says("Thou art human!");
        options({Leave, Deresh, Need, Gulthrak, Who});
        return true;
    case Who:
    case 15:
        says("My name means the wise one.");
        says("Thou art inferior, but thou hast flying boots, and thou shalt work for me.");
        // The answer is the same, but the way back differs. Who belongs to the opening questions
        // and returns to them, while 15 is asked after the need is known and so leads back to
        // refusing or accepting.
        if (current == Who)
            options({Leave, Gulthrak, Deresh, Need});
        else
            options({Leave, 16, 17});
        return true;
    case Gulthrak:
        says("I will not answer until the sculpture is activated.");
        journalOnce(GulthrakGuard, "Thaddol will help me find Gulthrak once the queen's sculpture is activated.");
        options({Leave, Deresh, Need, Who});
        return true;
    case Deresh:
        says("A drone child killed Deresh.");
        says("Drones are inferior.");
        journalOnce(DereshGuard, "Thaddol says a drone child killed Deresh.");
        options({Leave, Gulthrak, Need, Who});
        return true;
    case Need:
        says("Turn on the statue for the queen.");
        says("I am too busy to do it myself.");
        options({Leave, 15, 16, 17});
        return true;
    case 14:
        says("I insist: turn on the statue.");
        options({Leave, 16, 17});
        return true;
    case 16:
        // Remembered for the next talk, which then opens in state 14, where the cube can still be
        // accepted.
        setFlag(RefusedStatue);
        says("Then go away until thou wilt turn on the statue.");
        end();
        return true;
    case 17:
        says("Take the power cube.", 125);
        addGesture(avatarRecord(), 126, 0);
        giveItem(avatarRecord(), PowerCube, CubeTag, 1);
        takeItem(getParticipant(0), PowerCube, 0);
        // From here on, state 1 only reminds the avatar of the task, so the cube is not handed out
        // again by a later talk, even if the player leaves before asking where the statue is.
        setFlag(GaveCube);
        says("Place it in the sculpture to activate it.");
        journal("Thaddol gave me a power cube to activate the queen's sculpture.");
        reply(Leave, "Farewell.");
        // Added directly, since options() has no text for state 10 and would pass over it
        // silently.
        reply(10, "Where is the statue?");
        offerChoices();
        return true;
    case 10:
        says("The statue stands on top of the queen's chamber.");
        says("The chamber is in the middle of the city.");
        says("Thou canst not miss it.");
        says("Do not fail me.");
        journal("The queen's statue stands on top of her chamber in the middle of the city.");
        end();
        return true;
    case 4:
        says("I was a fool.");
        says("My race is dying.");
        says("Save a queen egg, and give it to Korvessal outside the dome.");
        journal("Thaddol asked me to save a queen egg and give it to Korvessal outside the dome.");
        reply(19, "How do I get into the queen's chamber without the power cube?");
        reply(13, "How do I leave Aquelle?");
        offerChoices();
        return true;
    // The two questions of state 4 share their answers in either order. Asking about the chamber
    // runs 19, 20, 18; asking how to leave runs 13, 12, 18. Both paths give the crystal once,
    // explain the teleporter once and then meet in state 18.
    case 19:
    case 12:
        says("The power cube is hidden in my workshop. Take my crystal to find it.");
        giveItem(avatarRecord(), Crystal, CrystalTag, 1);
        journal(CrystalNote);
        if (current == 19) {
            // The base method is named in full because this class's own says() hides it and speaks
            // for Npc alone; here the question is put by speaker 0.
            ScriptedDialogue::says(0, "How do I leave Aquelle?");
            then(20);
        } else {
            then(18);
        }
        return true;
    case 20:
    case 13:
        says(Teleporter);
        journal(TeleporterNote);
        // Coming from 19 the crystal has been given already, so 20 goes on to the finish; 13 still
        // has to pass through 12 to get it.
        then(current == 20 ? 18 : 12);
        return true;
    case 18:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case Leave:
        end();
        return true;
    default:
        return false;
    }
}
