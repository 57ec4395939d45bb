/*
 * Gives two travellers their passing remarks, each talk drawing one from a table. The derived
 * constructors bind an NPC number and three static tables to the shared base, which keeps them as
 * spans; the base's step picks a table by weather, then by clock, and draws from it. Nothing is
 * remembered between talks, so the same remark can come twice running. Another traveller of this
 * kind can be added with tables and a small derived class, leaving step alone.
 */
#include "talk/dialogues/WorldTravelerConversationProcess.h"

#include "core/Random.h"

namespace {

// Clock values are hours times 100 plus minutes, and step excludes both bounds: 600 is still
// night, 601 and 1659 are day, 1700 is night again.
constexpr int DayStart = 600;
constexpr int DayEnd = 1700;

constexpr const char* ManRain[] = {"Rain makes travel hard.", "This weather is a pain.", "When will the rain stop?",
                                   "I left my rain cloak at home."};
constexpr const char* ManDay[] = {"Good day.",
                                  "The roads are full of monsters.",
                                  "Do not stray from the roads.",
                                  "There are bandits about.",
                                  "Millbrook is full of disease.",
                                  "It is cold today.",
                                  "Brr, this cold gets into my bones.",
                                  "I cannot feel my toes in this cold.",
                                  "Watch out for ice hounds.",
                                  "Ice hounds hunt these hills.",
                                  "It is not safe out here.",
                                  "Stay out of the dungeons.",
                                  "There are monsters everywhere."};
constexpr const char* ManNight[] = {"Look at those moons.", "So many stars tonight."};
constexpr const char* WomanRain[] = {"It is getting cold. I hope the rain lets up.",
                                     "The sky has never been so dark. These storms are awful.",
                                     "A passer-by almost splashed me."};
// Order matters in this table: step matches index 4, the remark about starting a fire, to add its
// follow-up line. Inserting an entry before it means changing that index too.
constexpr const char* WomanDay[] = {"A fine day.",
                                    "Travel was easier with horses.",
                                    "It is not safe today.",
                                    "Hurry, or thou wilt miss the trial.",
                                    "It is cold up here. Maybe I should start a fire.",
                                    "Stick to the roads, or go back to the capital.",
                                    "A beautiful day. Smell the sea air!"};
// With a single entry, step takes index 0 without calling randomBelow.
constexpr const char* WomanNight[] = {"Beware of travelling at night."};

} // namespace

// The spans are copied but the tables behind them are not, so the arrays passed in must outlive
// the process. The tables above have static storage and meet this.
WorldTravelerConversationProcess::WorldTravelerConversationProcess(const char* name, int npc, Remarks rainRemarks,
                                                                   Remarks dayRemarks, Remarks nightRemarks,
                                                                   Item* item, Item* other, std::int32_t a,
                                                                   std::int32_t b)
    : ConversationProcess(item, other, a, b), rain(rainRemarks), day(dayRemarks), night(nightRemarks)
{
    setName(name);
    init({npc});
}

bool WorldTravelerConversationProcess::step(std::int32_t current)
{
    // An entry other than 1 says nothing, but still ends the talk and returns true.
    if (current == 1) {
        const int time = getTimeOfDay();
        // Weather is tested before the clock: at 1200 with weather 1 the rain table wins over the
        // day table.
        const Remarks list = getWeatherAtSpeaker() > 0 ? rain : (time > DayStart && time < DayEnd ? day : night);
        // Each table must hold at least one remark, since index 0 is read when there is nothing to
        // draw between.
        const int drawn = list.size() > 1 ? randomBelow(int(list.size())) : 0;
        NPCRecord* traveller = getParticipant(0);
        speak(traveller, list[std::size_t(drawn)]);
        // The woman's fifth day remark runs on to a second line.
        if (list.data() == WomanDay && drawn == 4)
            speak(traveller, "It gets cold on this trail.");
    }
    end();
    return true;
}

// The three tables share one type, so the compiler would not catch a swap of rain, day and night
// here.
WorldTravelerGenericMaleConversationProcess::WorldTravelerGenericMaleConversationProcess(Item* item, Item* other,
                                                                                         std::int32_t a,
                                                                                         std::int32_t b)
    : WorldTravelerConversationProcess("WorldTravelerGenericMaleConversationProcess", Npc, ManRain, ManDay,
                                       ManNight, item, other, a, b)
{
}

// The base step recognises the woman by the address of WomanDay, so passing a copy of that table
// would lose the two-line remark.
WorldTravelerGenericFemaleConversationProcess::WorldTravelerGenericFemaleConversationProcess(Item* item,
                                                                                             Item* other,
                                                                                             std::int32_t a,
                                                                                             std::int32_t b)
    : WorldTravelerConversationProcess("WorldTravelerGenericFemaleConversationProcess", Npc, WomanRain, WomanDay,
                                       WomanNight, item, other, a, b)
{
}
