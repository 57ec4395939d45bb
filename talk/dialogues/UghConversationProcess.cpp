/*
 * Plays a toll scene: step 100 demands ten gold, and the answer leads to payment, a joke about
 * counting or a fight. Each branch closes in a step that triggers the troll with its own number:
 * 11 with 1, 9 with 2, 10 with 3. Steps 101 to 105 stand apart, each speaking one line and ending.
 */
#include "talk/dialogues/UghConversationProcess.h"

namespace {

constexpr int LetPass = 755;
constexpr int CountGesture = 32;

} // namespace

UghConversationProcess::UghConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("UghConversationProcess");
    init({Npc});
}

bool UghConversationProcess::step(std::int32_t current)
{
    minCameraDistance = MinDistance;
    NPCRecord* ugh = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Ends the dialogue itself, so a case adds nothing after it. A delay of 0 means no gesture
    // (-1); 6000 plays CountGesture with that delay.
    const auto counts = [this, ugh](const char* text, std::int32_t gestureDelay = 0) {
        say(makeLine(ugh, text, -1, 0), gestureDelay ? CountGesture : -1, gestureDelay, 1, 0, 100);
        end();
    };
    switch (current) {
    case 100:
        if (getFlag(LetPass)) {
            end();
            return true;
        }
        sayLine(ugh, "Who dares cross Ugh's bridge?");
        sayLine(ugh, "Bridge tax! Ten gold!");
        addChoice(4, nullptr, "I will pay the tax.");
        addChoice(5, nullptr, "How much is ten gold?");
        addChoice(6, nullptr, "I refuse to pay.");
        offerChoices();
        return true;
    case 4:
        // Nine gold fails and ten passes; testing before the removal below ensures the full toll
        // is there to take.
        if (countItem(avatar, GoldType) < Toll) {
            sayLine(avatar, "I do not have ten gold.");
            sayLine(ugh, "Then Ugh crush you!");
            then(9);
            return true;
        }
        sayLine(avatar, "Here is your toll.");
        sayLine(ugh, "Ugh happy. You pass.");
        removeItemQuantity(avatar, GoldType, Toll);
        giveItemQuantity(ugh, GoldType, Toll);
        then(11);
        return true;
    case 5:
        sayLine(ugh, "Ten is... one, two... many!");
        then(10);
        return true;
    case 6:
        triggerItem(avatar, 1);
        sayLine(ugh, "Then you die!");
        then(9);
        return true;
    // Shared by the avatar who cannot pay (4) and the one who refuses (6).
    case 9:
        triggerItem(ugh, 2);
        setEnemy(ugh, avatar);
        end();
        return true;
    case 10:
        triggerItem(ugh, 3);
        end();
        return true;
    case 11:
        triggerItem(ugh, 1);
        end();
        return true;
    case 101:
        counts("One...");
        return true;
    case 102:
        counts("Two...");
        return true;
    case 103:
        counts("Three...");
        return true;
    case 104:
        counts("Four... five... um...", 6000);
        return true;
    case 105:
        counts("Ten! Why Ugh count?", 10500);
        return true;
    default:
        return false;
    }
}
