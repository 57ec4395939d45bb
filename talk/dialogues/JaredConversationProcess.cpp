/*
 * Runs a child's talk as numbered steps, split in step 1 by the compassion flag. Before the
 * cleansing, step 4 opens a small tree in which the questions Wrong and Home lead to Fate, his
 * story, and from there to a kind or a harsh ending. Afterwards step 13 greets the Avatar and 14
 * tells how his life has improved. Step 2 is a lone cry outside the talk.
 */
#include "talk/dialogues/JaredConversationProcess.h"

#include "core/Random.h"

namespace jaredtalk {

// A flag number, not a step: it is unrelated to step 2 below, although the values are the same.
constexpr int CompassionCleansed = 2;

// These steps are named because their numbers serve both as choice targets and as case labels; the
// two uses have to stay the same for a choice to reach its answer.
constexpr std::int32_t Wrong = 5;
constexpr std::int32_t Home = 7;
constexpr std::int32_t Poor = 8;
constexpr std::int32_t Best = 9;
constexpr std::int32_t Fate = 10;
constexpr const char* AskFate = "How has this fate befallen you?";
constexpr const char* SayBest = "It's best that you are in Millbrook.";
constexpr const char* SayPoor = "Poor child. Farewell.";

} // namespace jaredtalk

JaredConversationProcess::JaredConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("JaredConversationProcess");
    init({Npc});
}

bool JaredConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(jaredtalk::CompassionCleansed) ? 13 : 4);
        return true;
    case 2:
        saysUnstaged(Npc, "Boo hoo hoo...", true);
        end();
        return true;
    case 4:
        // One of two openings is drawn each time the step runs, and both lead to the same three
        // choices.
        says(Npc, randomBelow(2) == 0 ? "I am so miserable." : "All is misery.");
        addChoice(jaredtalk::Home, nullptr, "Why don't you go home to your mother?");
        addChoice(jaredtalk::Wrong, nullptr, "What's wrong, child?");
        addChoice(6, nullptr, "Pest! I'll give you something to cry about!");
        offerChoices();
        return true;
    case jaredtalk::Wrong:
        says(Npc, "The mayor sent me to this horrible place.");
        // Steps 5 and 7 offer the same three replies in a different order, so either first
        // question can lead to his story in step 10.
        addChoice(jaredtalk::Fate, nullptr, jaredtalk::AskFate);
        addChoice(jaredtalk::Best, nullptr, jaredtalk::SayBest);
        addChoice(jaredtalk::Poor, nullptr, jaredtalk::SayPoor);
        offerChoices();
        return true;
    case jaredtalk::Home:
        says(Npc, "I have no mother.");
        addChoice(jaredtalk::Best, nullptr, jaredtalk::SayBest);
        addChoice(jaredtalk::Fate, nullptr, jaredtalk::AskFate);
        addChoice(jaredtalk::Poor, nullptr, jaredtalk::SayPoor);
        offerChoices();
        return true;
    case jaredtalk::Best:
        says(Npc, "You're mean! I hate you!");
        end();
        return true;
    case jaredtalk::Fate:
        says(Npc, "My parents died and nobody cared for me, so I stole radishes, and they sent me here.");
        addChoice(12, nullptr, "I will do my best to free you, but steal no more.");
        addChoice(11, nullptr, "Stealing is wrong.");
        // The same target as the pitying farewell, under different words: step 8 ends without an
        // answer from him.
        addChoice(jaredtalk::Poor, nullptr, "I can not help you. Farewell.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "You're as mean as the rest!");
        end();
        return true;
    case 12:
        says(Npc, "I would work for the farmer for food.");
        says(Npc, "Farewell!");
        end();
        return true;
    case 13:
        says(Npc, "You're the Avatar!");
        says(Npc, "Everybody knows you!");
        addChoice(14, nullptr, "Hello, child.");
        addChoice(15, nullptr, "I must be going. Farewell.");
        offerChoices();
        return true;
    case 14:
        says(Npc, "I stole radishes once, and they sent me to Millbrook.");
        says(Npc, "Now I work the farmer's field.");
        says(Npc, "And I get a good dinner every night!");
        // The complaint about rain is added only when the weather at his place is not 0; with 0
        // the talk ends after the dinner line.
        if (getWeatherAtSpeaker() != 0)
            says(Npc, "But I hate the rain. The roof leaks onto my bed.");
        end();
        return true;
    // Farewells and the threat from step 4 share one end, since he has no reply to them.
    case 6:
    case jaredtalk::Poor:
    case 15:
        end();
        return true;
    default:
        return false;
    }
}
