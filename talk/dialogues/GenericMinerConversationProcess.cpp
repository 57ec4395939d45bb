/*
 * Runs a small topic menu: entry 1 thanks the avatar if flag 232 is set and otherwise moves to
 * state 4, which opens the menu. Each topic is a state that speaks its line through answer() and
 * offers the remaining topics, so the player can go back and forth between job and Scaleguard as
 * long as he likes.
 */
#include "talk/dialogues/GenericMinerConversationProcess.h"

#include "talk/GlobalFlags.h"

namespace {

constexpr std::int32_t Goodbye = 5;
// Serves both as the state carried by a choice and as a case label in step, so it must not collide
// with the literal states 1, 4 and 8 there.
constexpr std::int32_t Job = 6;
constexpr std::int32_t Scaleguard = 7;
constexpr const char* AskScaleguard = "Are there any Scaleguard around?";
constexpr const char* AskJob = "What is your job?";
constexpr const char* SayGoodbye = "Goodbye.";

} // namespace

GenericMinerConversationProcess::GenericMinerConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : GenericConversationProcess("GenericMinerConversationProcess", Npc, item, other, a, b)
{
}

// The list's backing array lives only until the calling expression ends, so the pairs are consumed
// here and must not be kept.
void GenericMinerConversationProcess::answer(const char* line,
                                             std::initializer_list<std::pair<std::int32_t, const char*>> options)
{
    sayLine(kind(), line);
    for (const auto& [next, text] : options)
        addChoice(next, nullptr, text);
    // Comes after the loop, when the whole menu has been added.
    offerChoices();
}

bool GenericMinerConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (GlobalFlags::get(DragonDeadFlag) == 0) {
            then(4);
            return true;
        }
        sayLine(kind(), "Thank you for slaying the dragon! We can breathe again down here.");
        sayLine(kind(), "Take courage, friend. The deep is a little less dark thanks to you.");
        end();
        return true;
    case 4:
        answer("I am only doing my job. Leave me be.",
               {{Scaleguard, AskScaleguard}, {Job, AskJob}, {Goodbye, SayGoodbye}});
        return true;
    case Job:
        // Leaves out the topic just answered: after Job the menu shows Scaleguard and the goodbye.
        answer("I dig jewels out of the rock for Zeroriri, like everyone else here.",
               {{Scaleguard, AskScaleguard}, {Goodbye, SayGoodbye}});
        return true;
    case Scaleguard:
        answer("The Scaleguard are always about. Any miner who runs is cut down where he stands.",
               {{Job, AskJob}, {Goodbye, SayGoodbye}});
        return true;
    case 8:
        sayLine(kind(), "Farewell, sir. Watch your step in the tunnels.");
        end();
        return true;
    default:
        end();
        return true;
    }
}
