/*
 * Carries the paladin's whole story in one set of numbered states: the talk about lost honor, the
 * false chalice, the ghost's plea, the promise to seal the portal and his death. State 1 chooses
 * the opening from four flags, and the replies or then calls move on from there. Some states fire
 * a numbered trigger on his own item, which hands the scene over to the world. States 100 to 102
 * are reached by no reply or then, so they serve as starting points for staged moments.
 */
#include "talk/regions/LuceroConversationProcess.h"

namespace lucerotalk {

constexpr int ChaliceRetrieved = 121;
constexpr int SpiderQuest = 135;
constexpr int PortalClosed = 290;
// The same flag number as in Lucian's dialogue, which passes it along when he asks the avatar to
// seek Durir; the two must agree.
constexpr int SeekingDurir = 436;
constexpr int AgreedToHelp = 456;
constexpr int ChaliceGuard = 692;
constexpr int HonorGesture = 2;
constexpr int HonorGestureTime = 1000;
constexpr int ShowGesture = 125;
constexpr int LookGesture = 126;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* HowLost = "How did the paladins lose their honor?";
constexpr const char* WhoAreYou = "Who art thou?";
constexpr const char* WhatAboutRavuvor = "What about Ravuvor?";
constexpr const char* WhereAshes = "Where are Durir's ashes?";
constexpr const char* SnapOut = "Snap out of it!";
constexpr const char* Coward = "Then thou art a coward. I shall go.";
constexpr const char* Plead = "Please, people's lives are at stake!";
constexpr const char* Retrieved = "I have retrieved the chalice.";
constexpr const char* HelpRestore = "Let me help restore Ravuvor's honor.";
constexpr const char* AshesUnknown = "I know the ashes not. Durir would never have allowed this.";

} // namespace lucerotalk

LuceroConversationProcess::LuceroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LuceroConversationProcess");
    // Npc has to stay first: the steps use participant 0 for Lucero's own lines, gestures and
    // triggers. The ghost joins so that he can speak in state 102.
    init({Npc, Ghost});
}

// Adds one reply or none, and leaves offerChoices to the caller, so it must be called before that.
// The caller passes 21 or 22 according to which questions should follow the answer.
void LuceroConversationProcess::ashes(std::int32_t next)
{
    if (getFlag(lucerotalk::SeekingDurir))
        reply(next, lucerotalk::WhereAshes);
}

bool LuceroConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The order matters, since flags from earlier stages are not cleared here: PortalClosed
        // must come before AgreedToHelp, or he would still send the avatar to Virgil's house after
        // the portal is shut. Example: 135 and 456 set with 290 unset gives the "Go quickly" line,
        // and adding 290 gives state 16.
        if (!getFlag(lucerotalk::SpiderQuest)) {
            then(getFlag(lucerotalk::ChaliceRetrieved) ? 20 : 18);
        } else if (getFlag(lucerotalk::PortalClosed)) {
            then(16);
        } else if (getFlag(lucerotalk::AgreedToHelp)) {
            says("Go quickly. I shall meet thee at Virgil's house.");
            end();
        } else {
            then(17);
        }
        return true;
    case 7:
        end();
        return true;
    case 8:
        says("Ravuvor was once the proudest town of the land.");
        says("Its paladins were known everywhere for their honor.");
        says("Now look at it.");
        reply(7, lucerotalk::Goodbye);
        reply(10, lucerotalk::HowLost);
        reply(9, lucerotalk::WhoAreYou);
        // State 21 rather than 22, because 22 would offer the question about Ravuvor that this
        // state has just answered.
        ashes(21);
        offerChoices();
        return true;
    case 9:
        says("I am Lucero, one of the last paladins of Ravuvor.");
        says("Though I wonder whether I still have any honor.");
        reply(7, lucerotalk::Goodbye);
        reply(8, lucerotalk::WhatAboutRavuvor);
        reply(10, lucerotalk::HowLost);
        ashes(22);
        offerChoices();
        return true;
    case 10:
        says("We paladins guarded the Chalice of Honor.");
        says("Since it was stolen, the order has fallen apart.");
        says("I may well be the last of us.");
        says("If only the chalice were found!");
        // The player can come back to this state within one talk, through state 8, 9 or 23, so the
        // entry is bound to a flag.
        journalOnce(lucerotalk::ChaliceGuard, "Lucero told me the paladins fell apart after the Chalice of Honor was stolen.");
        reply(7, lucerotalk::Goodbye);
        reply(23, "Does the loss of a chalice equal the loss of honor?");
        ashes(22);
        reply(9, lucerotalk::WhoAreYou);
        offerChoices();
        return true;
    // From here to state 15 no goodbye is offered. The player can go round between scolding and
    // pleading, but the way out is to call him a coward, which leads through state 14 to the
    // trigger in state 26.
    case 11:
        says("A paladin? I doubt I am still worthy of the name.");
        reply(13, lucerotalk::SnapOut);
        reply(14, lucerotalk::Coward);
        reply(15, lucerotalk::Plead);
        offerChoices();
        return true;
    case 12:
        says("A hero? I know of none, and I am not worthy to be one.");
        reply(13, lucerotalk::SnapOut);
        reply(14, lucerotalk::Coward);
        reply(15, lucerotalk::Plead);
        offerChoices();
        return true;
    case 13:
        says("Thou art right. I doubt myself at every turn.");
        reply(14, lucerotalk::Coward);
        reply(15, lucerotalk::Plead);
        offerChoices();
        return true;
    case 14:
        // Built with makeLine and say instead of says, so that the gesture can be given its own
        // time of 1000 along with the line.
        say(makeLine(getParticipant(0), "I am no coward! But I have lost my honor.", -1, 0), lucerotalk::HonorGesture,
            lucerotalk::HonorGestureTime, 0, 1, 100);
        reply(24, "Nothing can give thee honor but thyself.");
        reply(25, "Aye, thou hast no honor.");
        offerChoices();
        return true;
    case 15:
        says("I can do nothing.");
        reply(13, lucerotalk::SnapOut);
        reply(14, lucerotalk::Coward);
        offerChoices();
        return true;
    case 16:
        says("Avatar... the portal is closed.");
        avatar("Lucero, thou art wounded!");
        says("The spiders have had their fill of me.");
        avatar("Hold on, I shall find help.");
        says("No. It is too late for that.");
        says("Tell my wife I love her.");
        says("Tell her I shall await her.");
        // The trigger waits in a state of its own, so it follows the dying words and does not
        // share a step with them.
        then(19);
        return true;
    case 17:
        says("What dost thou wish, warrior?");
        reply(7, lucerotalk::Goodbye);
        reply(11, "I need a paladin.");
        reply(12, "I need a hero.");
        offerChoices();
        return true;
    case 18:
        says("What dost thou wish, stranger?");
        reply(7, lucerotalk::Goodbye);
        reply(8, lucerotalk::WhatAboutRavuvor);
        reply(9, lucerotalk::WhoAreYou);
        offerChoices();
        return true;
    case 19:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 20:
        says("Greetings, friend.");
        reply(7, lucerotalk::Goodbye);
        reply(27, lucerotalk::Retrieved);
        reply(29, lucerotalk::HelpRestore);
        offerChoices();
        return true;
    // Gives the same answer as state 22 but other follow-ups: this one is reached from the talk of
    // Ravuvor, and so asks who he is instead.
    case 21:
        says(lucerotalk::AshesUnknown);
        reply(7, lucerotalk::Goodbye);
        reply(10, lucerotalk::HowLost);
        reply(9, lucerotalk::WhoAreYou);
        offerChoices();
        return true;
    case 22:
        says(lucerotalk::AshesUnknown);
        reply(7, lucerotalk::Goodbye);
        reply(8, lucerotalk::WhatAboutRavuvor);
        reply(10, lucerotalk::HowLost);
        offerChoices();
        return true;
    case 23:
        says("The chalice was everything to us.");
        says("It was the heart of our order.");
        says("Its loss is our shame.");
        reply(7, lucerotalk::Goodbye);
        reply(10, lucerotalk::HowLost);
        ashes(22);
        reply(9, lucerotalk::WhoAreYou);
        offerChoices();
        return true;
    // Both replies to his outburst meet in state 26, so kind or harsh words change his answer but
    // not what is triggered.
    case 24:
        says("I do not know...");
        then(26);
        return true;
    case 25:
        says("Sadly, thou art right.");
        then(26);
        return true;
    case 26:
        triggerItem(getParticipant(0), 2);
        end();
        return true;
    case 27:
        // The first gesture is for Lucero, who looks, and the second for the avatar, who shows the
        // chalice.
        says("Let me see it... This is not the chalice! Thou hast been duped.");
        addGesture(getParticipant(0), lucerotalk::LookGesture, 0);
        addGesture(avatarRecord(), lucerotalk::ShowGesture, 0);
        reply(7, lucerotalk::Goodbye);
        reply(28, "It will be the chalice once the people's honor empowers it.");
        reply(29, lucerotalk::HelpRestore);
        offerChoices();
        return true;
    case 28:
        says("Thou wast duped, I tell thee. And shame on me for not going along with thee.");
        reply(7, lucerotalk::Goodbye);
        reply(29, lucerotalk::HelpRestore);
        offerChoices();
        return true;
    // Offers the chalice again, so states 27 and 29 can lead to each other until the player says
    // goodbye. Nothing here raises a flag, and the next talk opens the same way.
    case 29:
        says("I thank thee, but I think nothing can be done.");
        reply(7, lucerotalk::Goodbye);
        reply(27, lucerotalk::Retrieved);
        offerChoices();
        return true;
    // Follows the ghost's words in state 102. The trigger fires before Lucero answers in state 31,
    // so its effect belongs between the two speeches.
    case 30:
        triggerItem(getParticipant(0), 3);
        then(31);
        return true;
    case 31:
        says("Sir Durir... What can I do?");
        avatar("Spiders come through a portal by Virgil's house. Seal it, Lucero.");
        says("I shall. Meet me there.");
        // AgreedToHelp serves as the journal guard and also as the flag state 1 reads for the "Go
        // quickly" opening. No setFlag here raises it, so this call must keep that number.
        journalOnce(lucerotalk::AgreedToHelp, "Lucero agreed to meet me at Virgil's house and seal the spider portal.");
        end();
        return true;
    // Spoken unstaged, unlike the lines around it, and ended at once without choices, as a shout
    // during the sealing.
    case 100:
        sayLineUnstaged(getParticipant(0), "Guard my back while I seal the portal!");
        end();
        return true;
    case 101:
        says("My lifeblood drains away...");
        end();
        return true;
    case 102:
        ScriptedDialogue::says(Ghost, "Lucero, honor is not given by a cup.");
        ScriptedDialogue::says(Ghost, "It comes only from within.");
        then(30);
        return true;
    default:
        return false;
    }
}
