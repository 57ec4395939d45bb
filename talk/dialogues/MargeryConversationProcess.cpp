/*
 * Plays a street sweeper in two ways. State 1 opens a full talk in which states 5 and 6 lead to
 * each other until the player picks the goodbye in 4. State 2 is a passing remark without replies,
 * chosen by where she stands and by the weather. No flags are read or set, so each talk starts
 * afresh.
 */
#include "talk/dialogues/MargeryConversationProcess.h"

namespace margerytalk {

// An area number for isSpeakerInArea(). It equals Goodbye below by value only; that one is a
// state.
constexpr int SpeechSquare = 4;
constexpr std::int32_t Goodbye = 4;
constexpr std::int32_t WhyWise = 5;
constexpr std::int32_t Name = 6;

} // namespace margerytalk

MargeryConversationProcess::MargeryConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MargeryConversationProcess");
    init({Npc});
}

bool MargeryConversationProcess::step(std::int32_t current)
{
    NPCRecord* margery = getParticipant(0);
    switch (current) {
    case 1:
        sayVoiced(margery, "Our mayor is a wise man.");
        sayVoiced(margery, "One of the few decent people left in this city.");
        addChoice(margerytalk::Name, nullptr, "What is your name, my lady?");
        addChoice(margerytalk::WhyWise, nullptr, "Why is the mayor wise and goodly?");
        addChoice(margerytalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 2:
        // Inside the area she says nothing. Elsewhere a weather value other than 0 brings the line
        // about stopping work, and 0 the scolding about the dirt.
        if (!isSpeakerInArea(margerytalk::SpeechSquare)) {
            if (getWeatherAtSpeaker() != 0) {
                sayLineUnstaged(margery, "No more sweeping in this weather. I am done for the day.");
            } else {
                sayVoiced(margery, "Hey! You kicked my pile of dirt all over!");
                sayVoiced(margery, "Watch where you walk!");
            }
        }
        // Outside both tests, so the talk is closed even when no line was spoken.
        end();
        return true;
    case margerytalk::Goodbye:
        sayVoiced(margery, "Hmm? Yes, goodbye.");
        end();
        return true;
    // Offers her name but not its own question again, and state 6 does the reverse.
    case margerytalk::WhyWise:
        sayVoiced(margery, "You are not from around here, are you?");
        sayVoiced(margery, "The mayor saved this city by getting rid of the freeloaders and invalids.");
        addChoice(margerytalk::Name, nullptr, "What is your name, my lady?");
        addChoice(margerytalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case margerytalk::Name:
        sayVoiced(margery, "I am Margery. I sweep the streets of this city.");
        addChoice(margerytalk::WhyWise, nullptr, "Why is the mayor wise and goodly?");
        addChoice(margerytalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    default:
        return false;
    }
}
