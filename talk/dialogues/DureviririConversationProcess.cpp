/*
 * Plays single lines or short exchanges chosen by the entry state, plus one branching bargain.
 * Each step either leaves the switch by break, which reaches the shared end(), or returns early to
 * keep the talk open for a reply or a follow-up state. States 108, 6 and 7 share the menu built by
 * bargainChoices, and its replies 5 and 4 lead to outcomes that are handed on as item triggers.
 */
#include "talk/dialogues/DureviririConversationProcess.h"

namespace {

// Indices 0 to 2 follow the order of the list given to init() in the constructor, so the two must
// change together. The avatar is not in that list: -1 lies outside the indices and makes line()
// take the avatar's own record.
constexpr int Me = 0;
constexpr int TheGypsy = 1;
constexpr int TheDaughter = 2;
constexpr int TheAvatar = -1;
constexpr bool Staged = true;
constexpr bool Unstaged = false;

} // namespace

DureviririConversationProcess::DureviririConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DureviririConversationProcess");
    init({Npc, Gypsy, Daughter});
}

void DureviririConversationProcess::line(int participant, const char* text, bool staged, std::int32_t gesture)
{
    NPCRecord* speaker = participant == TheAvatar ? avatarRecord() : getParticipant(participant);
    say(makeLine(speaker, text, -1, 0), gesture, 0, staged ? 0 : 1, 0, 100);
}

void DureviririConversationProcess::textValue(std::int32_t value)
{
    // Without a camera block the value is dropped silently, so this is called after the line it is
    // meant for.
    if (CameraBlock* camera = getFirstLineCamera())
        camera->textValue = value;
}

// Replies 5 and 4 are offered on each call; the two flags hide the reply that was just answered.
// State 108 shows all four, state 6 leaves out "No deal." and state 7 leaves out the question.
// Each hidden reply returns once the other is picked, so 6 and 7 can alternate until the player
// takes 5 or 4.
void DureviririConversationProcess::bargainChoices(bool why, bool noDeal)
{
    if (why)
        addReply(7, 100, "Why dost thou want the lenses?");
    if (noDeal)
        addReply(6, 54, "No deal.");
    addReply(5, 57, "All right. I have no choice. Here are the lenses.");
    addReply(4, 2, "Art thou out of thy mind? No lenses!");
    offerChoices();
}

bool DureviririConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 106:
        line(Me, "Greetings, Avatar.", Unstaged);
        textValue(5);
        break;
    case 107:
        line(TheAvatar, "Dureviriri.", Unstaged);
        textValue(5);
        break;
    case 108:
        line(Me, "I did not come to fight. I have something thou needest.", Staged);
        if (CameraBlock* camera = getFirstLineCamera())
            camera->shotMode = 2;
        line(Me, "And thou hast what I need: the red and the blue lens. A trade, then.", Staged);
        bargainChoices(true, true);
        return true;
    case 6:
        line(Me, "Be reasonable. Thou needest the chalice; I only want the lenses.", Staged);
        bargainChoices(true, false);
        return true;
    case 7:
        line(Me, "The pursuit of knowledge. The Lexicon is the key.", Staged);
        line(Me, "Give me the lenses and take the chalice.", Staged);
        bargainChoices(false, true);
        return true;
    // Giving in gets a line first, so trigger 2 sits in state 9 and fires in a later step. The
    // refusal in state 4 has no line and fires trigger 3 at once.
    case 5:
        line(Me, "Fool, so easily deceived. Thou hast handed me all I need.", Staged);
        then(9);
        return true;
    case 9:
        triggerItem(getParticipant(Me), 2);
        break;
    case 4:
        triggerItem(getParticipant(Me), 3);
        releaseTriggerCamera();
        break;
    case 109:
        line(Me, "See what thy stubborn refusal has earned thee.", Unstaged);
        textValue(8);
        break;
    case 110:
        line(Me, "The shrine of honor cannot be cleansed without the sigil. Thou hast failed.", Unstaged);
        textValue(8);
        break;
    case 111:
        line(TheAvatar, "We shall see who has failed.", Unstaged);
        textValue(6);
        break;
    case 120:
        // Gesture 0 is passed on as a value of its own; leaving the argument out would give -1, no
        // gesture.
        line(Me, "I tire of thee, gypsy. One last time: where is the lens?", Unstaged, 0);
        break;
    case 121:
        line(TheGypsy, "I do not know where the lens is!", Unstaged, 54);
        break;
    case 122:
        line(Me, "I warned thee. Now, a demonstration.", Unstaged);
        break;
    case 123:
        triggerItem(getParticipant(Me), 1);
        break;
    case 124:
        line(Me, "Tell me where the lens is, or thy daughter is next.", Unstaged, 38);
        break;
    case 125:
        line(TheDaughter, "Father, tell him what he wants!", Unstaged, 23);
        line(TheGypsy, "But I do not know!", Unstaged, 64);
        break;
    case 126:
        line(TheAvatar, "Harm the girl and it will be the last thing thou doest.", Unstaged);
        break;
    case 127:
        line(Me, "I should have known thou wouldst turn up. This does not concern thee.", Unstaged);
        break;
    case 128:
        line(TheAvatar, "Everything about this land concerns me.", Unstaged, 32);
        break;
    case 129:
        line(Me, "The gypsy would not help me. I will make sure he helps nobody.", Unstaged);
        break;
    case 130:
        line(Me, "Gypsies are a superstitious lot.", Unstaged);
        line(Me, "A curse on this village: whoever helps the Avatar shall burn!", Unstaged);
        line(Me, "Vas ort flam corp!", Unstaged);
        addJournalEntry(makeUiLine("I reached Rerov as Dureviriri attacked the gypsies for the lens."), false);
        break;
    case 131:
        line(Me, "We will meet, Avatar, when conditions favour me.", Unstaged);
        break;
    // An unknown state returns before the shared end(), so it is reported as unhandled and does
    // not end the talk here.
    default:
        return false;
    }
    end();
    return true;
}
