/*
 * Answers a talk with one randomly drawn line that depends on where the speaker stands. State 1
 * does all the work in one pass: it walks the tavern table, takes the first area that holds him,
 * draws from that row and ends. The table and its lines are constants and no draw is remembered,
 * so the same line may come twice running.
 */
#include "talk/dialogues/TamselConversationProcess.h"

#include "core/Random.h"

#include <cstddef>

namespace {

struct Quip {
    const char* text;
    std::int32_t gesture;
    std::int32_t gestureTime = 0;
};

constexpr Quip Biscuits = {"Biscuits and a cold brew. What more could a man want?", 14};
constexpr Quip TooManyBiscuits = {"There is no such thing as too many biscuits.", 39};
constexpr Quip FloatingTeeth = {"One more drink and my teeth will float.", 106};
constexpr Quip BuyABiscuit = {"Sometimes it is good to buy a biscuit.", 66, 2500};
constexpr Quip EveryHour = {"A drink at dawn, a drink at noon, a drink by the light of the moon!", 106};
constexpr Quip ToTheMaker = {"To the maker of this drink, and to the trees he waters!", 33};
constexpr Quip SignedThePaper = {"I signed the paper. Now bring me a drink.", 40};
constexpr Quip ToYourTrees = {"To the trees thou livest in!", 14};
constexpr Quip HeadOfAle = {"This ale has a fine head on it. Better than mine.", 105};
constexpr Quip NoRhyme = {"Here is to... to... it never rhymes.", 46};
constexpr Quip BlurryImage = {"I have seen thy blurry image before.", 106};

// A row holds up to four pointers to shared lines, so one line can serve two taverns, as
// ToTheMaker does for areas 66 and 58. The count must match the pointers filled in: for area 67 it
// is 2, the draw gives 0 or 1, and the two null entries behind them are not reached.
struct Tavern {
    int area;
    const Quip* lines[4];
    int count;
};

// Tested in this order; the draw picks the line at its index.
constexpr Tavern Taverns[] = {
    {65, {&Biscuits, &TooManyBiscuits, &FloatingTeeth}, 3},
    {66, {&BuyABiscuit, &EveryHour, &ToTheMaker}, 3},
    {68, {&SignedThePaper, &ToYourTrees, &HeadOfAle}, 3},
    {67, {&BlurryImage, &NoRhyme}, 2},
    {58, {&ToTheMaker, &FloatingTeeth, &BlurryImage, &NoRhyme}, 4},
};

} // namespace

TamselConversationProcess::TamselConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("TamselConversationProcess");
    init({Npc});
}

bool TamselConversationProcess::step(std::int32_t current)
{
    if (current != 1)
        return false;
    for (const Tavern& tavern : Taverns) {
        if (!isNpcInArea(getParticipant(0), tavern.area))
            continue;
        const Quip& quip = *tavern.lines[static_cast<std::size_t>(randomBelow(tavern.count))];
        say(makeLine(getParticipant(0), quip.text, -1, 0), quip.gesture, quip.gestureTime, 1, 1, 100);
        // Without this break a second matching area further down the table would add another line.
        break;
    }
    end();
    return true;
}
