/*
 * Runs the guard's talk as a state machine whose memory between talks is a handful of global
 * flags. States 1 and 2 sort the situation by the guard's place and those flags, then hand over to
 * a menu, a passing remark or the attack. The bribe goes through pay, which sets LetIn; a refusal
 * sets RefusedBribe and raises the price next time. Provocations meet in state 16, which sets
 * Hostile.
 */
#include "talk/dialogues/GenericRerovGuardConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace genericrerovguardtalk {

constexpr int FirstCitizenDead = 87;
constexpr int RefusedBribe = 380;
constexpr int LetIn = 467;
constexpr int PriceJournal = 614;
constexpr int Hostile = 735;
constexpr int Gold = 908;
constexpr int WeatherGesture = 60;
// A single bit, 1 << 12 = 4096, that identifies this message to logOnce.
constexpr unsigned NoBodyLogged = 1u << 12;

constexpr const char* StepAside = "Step aside, you great lout.";
constexpr const char* IAmAvatar = "I'm the Avatar.";
constexpr const char* NeverMind = "Never mind, I must go.";

// State 9 indexes this with randomBelow(4), so the draw must change together with the number of
// lines.
constexpr const char* WeatherComplaints[] = {
    "This damp weather makes my bones ache.",
    "My armour will rust through in this weather.",
    "More rain. Always more rain.",
    "I will never dry out in this place.",
};
// The refusal stands three times on purpose of weighting: with six entries and randomBelow(6) it
// takes three of the six indices. Adding or removing a line means changing the draw in state 14
// too.
constexpr const char* DutyRemarks[] = {
    "I am on duty. I cannot talk.",
    "I am on duty. I cannot talk.",
    "I am on duty. I cannot talk.",
    "Keep to yourself.",
    "Keep moving.",
    "Move along.",
};
// Indexed with randomBelow(3) in state 15; keep the two in step.
constexpr const char* Shouts[] = {"Halt!", "Stop, murderer!", "Stop where you are!"};

} // namespace genericrerovguardtalk

// Looks up the record for NPC 81 once and keeps it, so that ownRecord has something to return when
// the item talked to leads to no usable record.
GenericRerovGuardConversationProcess::GenericRerovGuardConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                           std::int32_t b)
    : RerovDialogue(item, other, a, b), kindRecord(getNpcRecord(Npc))
{
    setName("GenericRerovGuardConversationProcess");
    init({Npc});
}

NPCRecord* GenericRerovGuardConversationProcess::ownRecord()
{
    const Item* item = npcItem.get();
    // The item's type serves as the NPC number. A vanished item gives null here and takes the same
    // fallback as a record that is not in use.
    NPCRecord* own = item ? getNpcRecord(item->type()) : nullptr;
    if (own && own->inUse())
        return own;
    logOnce(genericrerovguardtalk::NoBodyLogged, "talked-to item is no NPC body; the guards' record stands for it");
    return kindRecord;
}

// Shared by states 7 and 11, which differ only in the fee. The gold is counted before anything is
// changed, so a short purse leaves gold and flags as they were: with 9 gold and a fee of 10, 9 <
// 10 leads to state 13, while exactly 10 is enough.
void GenericRerovGuardConversationProcess::pay(int fee)
{
    NPCRecord* avatar = avatarRecord();
    if (countItem(avatar, genericrerovguardtalk::Gold) < fee) {
        then(13);
        return;
    }
    // The guard talked to receives the gold and the gesture, while the spoken lines go under the
    // common number, Npc.
    NPCRecord* guard = ownRecord();
    says(Npc, "Outstanding!");
    handOverGestures(guard);
    removeItemQuantity(avatar, genericrerovguardtalk::Gold, fee);
    giveItemQuantity(guard, genericrerovguardtalk::Gold, fee);
    // State 1 reads this flag on later talks and admits the avatar without a new payment; state 2
    // reads it to drop the \"Halt!\".
    setFlag(genericrerovguardtalk::LetIn);
    says(Npc, "A pleasure. The great leader is behind that door.");
    end();
}

bool GenericRerovGuardConversationProcess::step(std::int32_t current)
{
    switch (current) {
    // The order of these tests matters. Hostile comes before LetIn, so an avatar who paid and
    // later provoked the guards is still attacked. LetIn comes before RefusedBribe, because
    // someone who refused ten gold and then paid fifteen has both flags set and must not be asked
    // again.
    case 1:
        if (!isNpcInArea(ownRecord(), HouseArea)) {
            then(14);
        } else if (getFlag(genericrerovguardtalk::Hostile)) {
            then(16);
        } else if (getFlag(genericrerovguardtalk::LetIn)) {
            says(Npc, getFlag(SacrificeCleansed) ? "You may enter. Show the First Citizen respect."
                                                 : "You have paid. You may see the First Citizen.");
            end();
        } else if (getFlag(genericrerovguardtalk::RefusedBribe)) {
            then(10);
        } else {
            // Once SacrificeCleansed is set, the talk opens with menu 18, which has no bribe in
            // it; otherwise 17 leads towards the ten gold.
            then(getFlag(SacrificeCleansed) ? 18 : 17);
        }
        return true;
    case 2:
        // Away from the house Hostile is not consulted: the guard attacks there only if the First
        // Citizen is dead and SacrificeCleansed is clear, and otherwise talks about the weather.
        // In the house any one of the three flags is enough for state 15.
        if (!isNpcInArea(ownRecord(), HouseArea)) {
            then(getFlag(genericrerovguardtalk::FirstCitizenDead) && !getFlag(SacrificeCleansed) ? 15 : 9);
        } else if (getFlag(genericrerovguardtalk::FirstCitizenDead) || getFlag(SacrificeCleansed) || getFlag(genericrerovguardtalk::Hostile)) {
            then(15);
        } else {
            if (!getFlag(genericrerovguardtalk::LetIn))
                saysUnstaged(Npc, "Halt!", true);
            end();
        }
        return true;
    case 9:
        // Weather value 0 gets the friendly line; any other value gets a complaint, and a second
        // draw adds the gesture when it comes out as 0.
        if (getWeatherAtSpeaker() != 0) {
            saysUnstaged(Npc, genericrerovguardtalk::WeatherComplaints[randomBelow(4)], true);
            if (randomBelow(2) == 0)
                addGesture(getParticipant(0), genericrerovguardtalk::WeatherGesture, 500);
        } else {
            saysUnstaged(Npc, "A beautiful day, is it not?", true);
        }
        end();
        return true;
    case 14:
        saysUnstaged(Npc, genericrerovguardtalk::DutyRemarks[randomBelow(6)], true);
        end();
        return true;
    case 15:
        saysUnstaged(Npc, genericrerovguardtalk::Shouts[randomBelow(3)], true);
        then(16);
        return true;
    // The insult in state 5 and the shout in state 15 both end up here. Setting Hostile makes the
    // quarrel last: the next talk inside the house goes from state 1 straight back to this state.
    case 16:
        setFlag(genericrerovguardtalk::Hostile);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 100:
        says(Npc, "No going through until you pay.");
        end();
        return true;
    case 17:
        says(Npc, "Who are you, and what is your business?");
        addChoice(4, nullptr, "I'm the Avatar and need to speak to your leader.");
        addChoice(19, nullptr, "What are you guarding?");
        addChoice(5, nullptr, genericrerovguardtalk::StepAside);
        offerChoices();
        return true;
    case 19:
        says(Npc, "The First Citizen, of course. He governs Lakemere.");
        says(Npc, "Soon he will lead the whole land.");
        addChoice(5, nullptr, genericrerovguardtalk::StepAside);
        addChoice(4, nullptr, genericrerovguardtalk::IAmAvatar);
        offerChoices();
        return true;
    case 4:
        says(Npc, "The Avatar? Of course you are.");
        says(Npc, "For ten gold I will let you in to see the great leader.");
        addChoice(5, nullptr, genericrerovguardtalk::StepAside);
        addChoice(7, nullptr, "Ten gold? Fine.");
        addChoice(8, nullptr, "Are you mad? I will not bribe you.");
        offerChoices();
        return true;
    case 5:
        says(Npc, "Nobody insults me like that!");
        then(16);
        return true;
    case 7:
        pay(FirstFee);
        return true;
    case 8:
        says(Npc, "Then no great leader for you.");
        // Only an outright refusal raises the price. An avatar who agreed but lacked the ten gold
        // went to state 13 without this flag, and is asked for ten again.
        setFlag(genericrerovguardtalk::RefusedBribe);
        journal("The guards of the First Citizen's house want 10 gold to let me in.");
        end();
        return true;
    case 10:
        says(Npc, "You again.");
        says(Npc, "The price is now fifteen gold.");
        journalOnce(genericrerovguardtalk::PriceJournal, "The guards of the First Citizen's house now want 15 gold.");
        // Only the reply that fits the purse is offered: 14 gold gives the admission of being
        // short, 15 gives the offer to pay. State 11 still goes through pay, which counts again
        // before taking anything.
        if (countItem(avatarRecord(), genericrerovguardtalk::Gold) < SecondFee)
            addChoice(13, nullptr, "I do not have fifteen gold.");
        else
            addChoice(11, nullptr, "Fifteen gold? I'll pay it.");
        addChoice(5, nullptr, genericrerovguardtalk::StepAside);
        addChoice(12, nullptr, "I told you I will not bribe you.");
        offerChoices();
        return true;
    case 11:
        pay(SecondFee);
        return true;
    // No flag changes here, so the next talk in the house returns to state 10 at the same price.
    case 12:
        says(Npc, "I am tired of you. Time to go.");
        end();
        return true;
    case 13:
        says(Npc, "Come back when you have enough money.");
        end();
        return true;
    // In this branch the insult leads to state 21, which asks again, and not to the attack in
    // state 16. States 21 and 22 each leave out the reply that led to them, and naming the Avatar
    // in state 23 is what sets LetIn.
    case 18:
        says(Npc, "Who are you, and what is your business?");
        addChoice(23, nullptr, genericrerovguardtalk::IAmAvatar);
        addChoice(22, nullptr, "I'm a friend and need to speak to your leader.");
        addChoice(21, nullptr, genericrerovguardtalk::StepAside);
        addChoice(20, nullptr, genericrerovguardtalk::NeverMind);
        offerChoices();
        return true;
    case 21:
        says(Npc, "A grave insult. One more time: who are you?");
        addChoice(23, nullptr, genericrerovguardtalk::IAmAvatar);
        addChoice(22, nullptr, "I'm a friend.");
        addChoice(20, nullptr, genericrerovguardtalk::NeverMind);
        offerChoices();
        return true;
    case 22:
        says(Npc, "I still need a name, friend.");
        addChoice(23, nullptr, genericrerovguardtalk::IAmAvatar);
        addChoice(21, nullptr, genericrerovguardtalk::StepAside);
        addChoice(20, nullptr, genericrerovguardtalk::NeverMind);
        offerChoices();
        return true;
    case 23:
        says(Npc, "Then go in, and show respect.");
        setFlag(genericrerovguardtalk::LetIn);
        end();
        return true;
    default:
        return false;
    }
}
