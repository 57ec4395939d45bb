/*
 * Lets townspeople answer with one random remark and no menu. The shared step() reads the shrine
 * flag, asks the derived class for a fitting list through remarks(), and speaks one entry of it.
 * The two derived classes differ in their second test, weather for one and time of day for the
 * other. A further kind of townsperson needs only its own number, name and remarks().
 */
#include "talk/regions/RavuvorGenericConversationProcess.h"

#include "core/Random.h"

namespace ravuvorgenerictalk {

constexpr int HonorCleansed = 117;

// The lists may differ in length, since step() takes the size from the span; a remark can be added
// without touching other code. They live at namespace scope, so the spans that remarks() returns
// stay valid.
constexpr const char* RainAfter[] = {"This rain is cleansing.", "The rain is good for the farmers."};
constexpr const char* DryAfter[] = {"Hello, friend!", "Have a fine day.", "Is Ravuvor not grand?"};
constexpr const char* RainBefore[] = {"The rain has soaked my new tunic.", "More rain..."};
constexpr const char* DryBefore[] = {"Off with thee, stranger.", "Leave me alone.", "Step aside.",
                                     "When will the paladins deal with the monsters?"};
constexpr const char* EveningAfter[] = {"The stars are lovely tonight.", "Good evening.", "Good evening to thee."};
constexpr const char* DayAfter[] = {"Good day to thee.", "Welcome to Ravuvor.", "Hello, citizen."};
constexpr const char* EveningBefore[] = {"Go home. It is not safe after dark.", "Go on home."};
constexpr const char* DayBefore[] = {"I warn thee, stay away.", "Move along.", "Nothing to see here."};

} // namespace ravuvorgenerictalk

RavuvorGenericConversationProcess::RavuvorGenericConversationProcess(const char* name, int npc, Item* item,
                                                                     Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName(name);
    init({npc});
}

bool RavuvorGenericConversationProcess::step(std::int32_t current)
{
    // Any other entry ends the talk in silence, yet still counts as handled, because the method
    // returns true in both cases.
    if (current == 1) {
        const std::span<const char* const> list = remarks(getFlag(ravuvorgenerictalk::HonorCleansed));
        // The index runs from 0 to size - 1, so a list of four gives 0 to 3. Every list must hold
        // at least one remark, as an empty one has nothing to index.
        sayVoiced(getParticipant(0), list[std::size_t(randomBelow(int(list.size())))]);
    }
    end();
    return true;
}

RavuvorGenericMaleConversationProcess::RavuvorGenericMaleConversationProcess(Item* item, Item* other,
                                                                             std::int32_t a, std::int32_t b)
    : RavuvorGenericConversationProcess("RavuvorGenericMaleConversationProcess", Npc, item, other, a, b)
{
}

std::span<const char* const> RavuvorGenericMaleConversationProcess::remarks(bool honorRestored)
{
    // Any weather value other than 0 counts as rain here.
    const bool raining = getWeatherAtSpeaker() != 0;
    // The paired arrays have different lengths, so they are turned into spans inside each branch.
    // Left bare, both would decay to plain pointers in the conditional and the length would be
    // lost.
    if (honorRestored)
        return raining ? std::span<const char* const>(ravuvorgenerictalk::RainAfter) : std::span<const char* const>(ravuvorgenerictalk::DryAfter);
    return raining ? std::span<const char* const>(ravuvorgenerictalk::RainBefore) : std::span<const char* const>(ravuvorgenerictalk::DryBefore);
}

RavuvorGenericFemaleConversationProcess::RavuvorGenericFemaleConversationProcess(Item* item, Item* other,
                                                                                 std::int32_t a, std::int32_t b)
    : RavuvorGenericConversationProcess("RavuvorGenericFemaleConversationProcess", Npc, item, other, a, b)
{
}

std::span<const char* const> RavuvorGenericFemaleConversationProcess::remarks(bool honorRestored)
{
    // The clock is compared as hours times 100 plus minutes: 1659 still draws from the day lists,
    // 1700 from the evening ones. Values in the small hours, such as 200, lie below the limit and
    // count as day.
    const bool evening = getTimeOfDay() >= EveningStart;
    if (honorRestored)
        return evening ? std::span<const char* const>(ravuvorgenerictalk::EveningAfter) : std::span<const char* const>(ravuvorgenerictalk::DayAfter);
    return evening ? std::span<const char* const>(ravuvorgenerictalk::EveningBefore) : std::span<const char* const>(ravuvorgenerictalk::DayBefore);
}
