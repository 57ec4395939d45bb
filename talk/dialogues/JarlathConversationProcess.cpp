/*
 * Drives a farm hand's talk and two scenes the avatar overhears between him and his wife. Step 1
 * is the direct talk, and its greeting depends on the compassion flag. Step 2 chooses the
 * overheard scene, 4 for the quarrel or 5 for the remorse, and marks it in a flag of its own so
 * that it plays once. Steps 7, 8, 10 and 11 each answer one topic and call questions(), which
 * offers the others.
 */
#include "talk/dialogues/JarlathConversationProcess.h"

namespace jarlathtalk {

constexpr int CompassionCleansed = 2;
// One flag for each overheard scene, so having heard the quarrel does not keep the remorse from
// being played later.
constexpr int HeardQuarrel = 30;
constexpr int HeardRemorse = 31;

// Shared by the choices in questions() and the case labels in step(); questions() also compares
// its argument with them.
constexpr std::int32_t Ruler = 7;
constexpr std::int32_t Mayor = 8;
constexpr std::int32_t Farewell = 9;
constexpr std::int32_t Brother = 10;
constexpr std::int32_t Name = 11;

} // namespace jarlathtalk

JarlathConversationProcess::JarlathConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("JarlathConversationProcess");
    init({Npc, Elva});
}

// Offers the topics apart from the one just answered, then the farewell, and completes the menu.
// After the mayor, for example, except is 8 and the choices lead to 11, 10, 7 and 9. A value that
// matches no topic would offer all four.
void JarlathConversationProcess::questions(int except)
{
    if (except != jarlathtalk::Name)
        addChoice(jarlathtalk::Name, nullptr, "What is your name?");
    if (except != jarlathtalk::Brother)
        addChoice(jarlathtalk::Brother, nullptr, "Why are you upset with your brother?");
    if (except != jarlathtalk::Mayor)
        addChoice(jarlathtalk::Mayor, nullptr, "What does the mayor think?");
    if (except != jarlathtalk::Ruler)
        addChoice(jarlathtalk::Ruler, nullptr, "Where is the ruler?");
    addChoice(jarlathtalk::Farewell, nullptr, "Farewell, then.");
    offerChoices();
}

bool JarlathConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (getFlag(jarlathtalk::CompassionCleansed)) {
            says(Npc, "I was a dreadful curmudgeon. Forgive me.");
            end();
        } else {
            says(Npc, "What do you want?");
            // Step 6 only ends the talk, so before the cleansing this greeting is his whole
            // answer.
            then(6);
        }
        return true;
    case 6:
    case jarlathtalk::Farewell:
        end();
        return true;
    case 2:
        // Four outcomes from three flags. Before the cleansing the first run sets flag 30 and
        // plays step 4, and a second finds it set and ends. After the cleansing flag 31 does the
        // same for step 5, whether or not the quarrel was ever heard.
        if (!getFlag(jarlathtalk::CompassionCleansed)) {
            if (getFlag(jarlathtalk::HeardQuarrel)) {
                end();
            } else {
                // Set before the scene starts, so a scene that is cut short still counts as heard.
                setFlag(jarlathtalk::HeardQuarrel);
                then(4);
            }
        } else if (getFlag(jarlathtalk::HeardRemorse)) {
            end();
        } else {
            setFlag(jarlathtalk::HeardRemorse);
            then(5);
        }
        return true;
    case 4:
        saysUnstaged(Npc, "No! Your brother gets no more meals from us.", true);
        saysUnstaged(Npc, "He is sick, and he is not my problem.", true);
        // Elva speaks by her own number, which is why the constructor passes her to init() beside
        // him.
        saysUnstaged(Elva, "Please, he is your brother!", true);
        saysUnstaged(Npc, "Curse him!", true);
        saysUnstaged(Elva, "He was kind to us when we had nothing.", true);
        saysUnstaged(Npc, "That was then.", true);
        saysUnstaged(Npc, "The mayor taught me: sink or swim.", true);
        saysUnstaged(Elva, "It is the columns, and the ruler who does nothing.", true);
        saysUnstaged(Npc, "The ruler!", true);
        saysUnstaged(Npc, "Sitting in his ivory tower.", true);
        end();
        return true;
    case 5:
        saysUnstaged(Npc, "I was so cold to my brother.", true);
        saysUnstaged(Elva, "You were.", true);
        saysUnstaged(Npc, "I do not know what came over me.", true);
        saysUnstaged(Elva, "It was the columns.", true);
        saysUnstaged(Elva, "The Avatar cleansed the shrine, and our hearts with it.", true);
        saysUnstaged(Npc, "I hope the Avatar helps everyone.", true);
        end();
        return true;
    case jarlathtalk::Ruler:
        says(Npc, "I don't care where the ruler is.");
        says(Npc, "The mayor is the one who gets things done.");
        // Passing the step's own number keeps the question just answered out of the next menu; the
        // answer before it is offered again.
        questions(jarlathtalk::Ruler);
        return true;
    case jarlathtalk::Mayor:
        says(Npc, "The streets were full of beggars before the mayor acted.");
        says(Npc, "Things are better now.");
        questions(jarlathtalk::Mayor);
        return true;
    case jarlathtalk::Brother:
        says(Npc, "My brother is sick.");
        says(Npc, "He came wanting care.");
        says(Npc, "We can barely feed ourselves.");
        questions(jarlathtalk::Brother);
        return true;
    case jarlathtalk::Name:
        says(Npc, "I am Jarlath, and this is my wife Elva. We are farm hands.");
        questions(jarlathtalk::Name);
        return true;
    default:
        return false;
    }
}
