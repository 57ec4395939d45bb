/*
 * Plays a beggars' demand for gold as numbered steps: step() speaks the lines of one number, then
 * names the next with then(), offers choices whose numbers come back as later steps, or ends the
 * talk. Two story flags carry the outcome into later talks, one for alms paid and one for a fight.
 * Agreeing leads to the payment, while a refusal or walking out from a choice leads to the fight.
 */
#include "talk/dialogues/OmarConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/dialogues/GabeConversationProcess.h"

namespace {

constexpr int PaidBeggars = 170;
constexpr int BeggarsFought = 521;
constexpr int Alms = 50;

constexpr const char* Leaving = "This is ridiculous, I'm leaving.";

} // namespace

OmarConversationProcess::OmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("OmarConversationProcess", {Npc}, item, other, a, b)
{
}

// The beggars' lines are staged without a positional voice.
void OmarConversationProcess::beggarSays(int npc, const char* text)
{
    say(makeLine(getNpcRecord(npc), text, -1, 0), -1, 0, 0, 0, 100);
}

// Does not end the talk itself; the calling step does that whether or not the gold was paid. On a
// refusal PaidBeggars stays clear, so the next talk opens with the demand again.
void OmarConversationProcess::giveAlms()
{
    addGesture(avatarRecord(), AvatarGesture, 0);
    addGesture(getParticipant(0), SellerGesture, 0);
    // Only a purse that holds the alms pays them: no gold is made from nothing.
    if (avatarGold() < Alms) {
        // Reached with 49 gold or less; a purse of exactly 50 passes the test and pays.
        avatarSays("I don't have that much gold.");
        return;
    }
    setFlag(PaidBeggars);
    takeGold(Alms);
    giveItemQuantity(getParticipant(0), GoldType, Alms);
    beggarSays(Npc, "Gold! Gold!");
    beggarSays(GabeConversationProcess::Npc, "Hooray!");
}

bool OmarConversationProcess::step(std::int32_t current)
{
    constexpr int Gabe = GabeConversationProcess::Npc;
    switch (current) {
    case 1:
        // With neither flag set the demand at 16 opens the talk. After a fight, talking goes
        // straight to 13 and renews the hostility without a word.
        if (getFlag(PaidBeggars))
            then(15);
        else
            then(getFlag(BeggarsFought) ? 13 : 16);
        return true;
    case 2:
        if (getFlag(PaidBeggars)) {
            end();
        } else if (getFlag(BeggarsFought)) {
            then(13);
        } else {
            beggarSays(Gabe, "Give us gold!");
            beggarSays(Npc, "The world owes us!");
            beggarSays(Gabe, "Don't expect us to work or contribute to a corrupt system!");
            beggarSays(Npc, "Nor to play your game!");
            beggarSays(Gabe, "Give us your gold!");
            // Both flags are clear on this path, so step 1 goes on to 16 and the chant runs
            // straight into the demand.
            then(1);
        }
        return true;
    case 4:
    case 8:
        giveAlms();
        end();
        return true;
    case 5:
        beggarSays(Gabe, "Because we have none!");
        offer({{8, "By all means, here, have some."}, {7, "You can't have mine."}, {6, "Why don't you have any?"},
               {14, Leaving}});
        return true;
    case 6:
        beggarSays(Npc, "Society is corrupt and we will not contribute to it. But we have a right to gold.");
        offer({{10, "What right do you have to others' gold?"},
               {9, "Why don't you find a society that isn't corrupt?"}, {14, Leaving}});
        return true;
    case 7:
        beggarSays(Npc, "You are a pawn of corrupt society!");
        avatarSays("What right do you have to others' gold?");
        then(11);
        return true;
    case 9:
    case 10:
        then(11);
        return true;
    case 11:
        beggarSays(Gabe, "Will you give us your gold or not?");
        offer({{4, "Oh, alright."}, {13, "Not a farthing for the likes of you!"}, {14, Leaving}});
        return true;
    case 13:
    case 14:
        setFlag(BeggarsFought);
        setEnemy(getParticipant(0), avatarRecord());
        // Gabe is not a participant, since the constructor names only Npc, so his record is
        // fetched by number. Without this line only Omar would turn on the avatar.
        setEnemy(getNpcRecord(Gabe), avatarRecord());
        end();
        return true;
    case 15:
        beggarSays(Npc, "More gold! Give us more gold!");
        // Here the words are only spoken and the talk ends in peace; picked as a choice, the same
        // text leads to 14 and the fight.
        avatarSays(Leaving);
        end();
        return true;
    case 16:
        beggarSays(Npc, "Give us some gold!");
        offer({{5, "Why should I give you my gold?"}, {4, "Alright, here, have some."}, {14, Leaving}});
        return true;
    default:
        return false;
    }
}
