/*
 * Plays a beggar's plea for ten gold, worded by whether the flag CompassionCleansed is set. Entry
 * 1 checks the avatar's purse first: with too little gold the talk ends in a refusal, otherwise it
 * moves to one of two sets of choices. Giving takes the gold and raises the avatar's maximum mana
 * the first time only. Entries 2 and 99 are short unstaged remarks that offer no choices.
 */
#include "talk/dialogues/RenaldConversationProcess.h"

namespace renaldtalk {

constexpr int CompassionCleansed = 2;
constexpr int FirstBeggarConvo = 33;
constexpr int Rewarded = 758;
// These numbers share one switch with the entries 1, 2 and 99, so a new state must repeat none of
// them.
constexpr std::int32_t Before = 4;
constexpr std::int32_t After = 5;
constexpr std::int32_t Give = 6;
constexpr std::int32_t Scorn = 7;
constexpr std::int32_t Sorry = 8;
constexpr std::int32_t Filthy = 9;
constexpr std::int32_t Taxes = 10;
constexpr const char* Plea = "Please, a few coins for a poor man!";
constexpr const char* AskTaxes = "What taxes do you have to pay?";
constexpr const char* SayScorn = "Earn your own gold. You deserve Millbrook.";
constexpr const char* SayGive = "Here is 10 gold. Spend it wisely.";
constexpr const char* SaySorry = "I am sorry, I have not ten gold.";

} // namespace renaldtalk

RenaldConversationProcess::RenaldConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RenaldConversationProcess");
    init({Npc});
}

bool RenaldConversationProcess::step(std::int32_t current)
{
    NPCRecord* renald = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Counted anew at each step, yet only entry 1 acts on it, before any choice is offered.
    const bool canPay = countItem(avatar, GoldType) >= Alms;
    switch (current) {
    case 1:
        if (!getFlag(renaldtalk::CompassionCleansed)) {
            sayVoiced(renald, "Please, ten gold for my taxes, or they will send me to Millbrook!");
            if (canPay) {
                then(renaldtalk::Before);
            } else {
                sayVoiced(avatar, "I am sorry, I cannot help you.");
                sayVoiced(renald, "Then I am lost.");
                end();
            }
        } else {
            sayVoiced(renald, "Can you spare ten gold, friend?");
            if (canPay) {
                then(renaldtalk::After);
            } else {
                sayVoiced(avatar, "I am sorry, I cannot help you.");
                end();
            }
        }
        return true;
    case 2:
        if (getFlag(renaldtalk::CompassionCleansed)) {
            sayLineUnstaged(renald, "Spare coins, in the city of compassion restored?");
        } else if (!getFlag(renaldtalk::FirstBeggarConvo)) {
            // The flag lets this plea be heard once; later passes through entry 2 end without a
            // line until CompassionCleansed changes the remark.
            setFlag(renaldtalk::FirstBeggarConvo);
            sayLineUnstaged(renald, renaldtalk::Plea);
        }
        end();
        return true;
    // Unlike entry 2, this repeats the plea each time and leaves the flag alone.
    case 99:
        sayLineUnstaged(renald, renaldtalk::Plea);
        end();
        return true;
    case renaldtalk::Before:
        addChoice(renaldtalk::Taxes, nullptr, renaldtalk::AskTaxes);
        addChoice(renaldtalk::Scorn, nullptr, renaldtalk::SayScorn);
        addChoice(renaldtalk::Give, nullptr, renaldtalk::SayGive);
        addChoice(renaldtalk::Sorry, nullptr, renaldtalk::SaySorry);
        offerChoices();
        return true;
    case renaldtalk::After:
        addChoice(renaldtalk::Filthy, nullptr, "My gold is my own, filthy beggar.");
        addChoice(renaldtalk::Give, nullptr, renaldtalk::SayGive);
        addChoice(renaldtalk::Sorry, nullptr, renaldtalk::SaySorry);
        offerChoices();
        return true;
    case renaldtalk::Taxes:
        sayVoiced(renald, "Everyone owes the weekly charity donation of 10 gold.");
        sayVoiced(renald, "Whoever cannot pay is a drain on the city and is sent to Millbrook.");
        addChoice(renaldtalk::Scorn, nullptr, renaldtalk::SayScorn);
        addChoice(renaldtalk::Give, nullptr, renaldtalk::SayGive);
        addChoice(renaldtalk::Sorry, nullptr, renaldtalk::SaySorry);
        offerChoices();
        return true;
    // Takes the gold without counting again, since the choice is offered only in talks that entry
    // 1 let through with at least 10.
    case renaldtalk::Give:
        // The alms leave the avatar without reaching Renald.
        removeItemQuantity(avatar, GoldType, Alms);
        sayVoiced(renald, "Thank you, thank you!");
        // A gift can be repeated but its reward cannot: from 25 gold, two gifts leave 5 and raise
        // maximum mana by 1 in all, and a third talk finds too little to offer the choice.
        if (!getFlag(renaldtalk::Rewarded)) {
            adjustMaxMana(avatar, 1);
            setFlag(renaldtalk::Rewarded);
        }
        end();
        return true;
    default:
        return false;
    }
}
