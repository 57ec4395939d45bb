/*
 * Plays a short talk whose course is settled in state 1 by a single flag. With the flag clear,
 * state 7 greets the avatar and offers questions that lead to states 5 and 8; with it set, state 6
 * hands over food and ends at once. The class sets no flags itself, so a later talk changes only
 * when flag 2 does.
 */
#include "talk/dialogues/LydiaConversationProcess.h"

namespace lydiatalk {

constexpr int CompassionCleansed = 2;
constexpr int TakerGesture = 126;
// These numbers serve both as the targets given to addChoice() and as case labels in step(), so
// the two must stay in step.
constexpr std::int32_t Farewell = 4;
constexpr std::int32_t WhatWrong = 5;
constexpr std::int32_t Strength = 8;
constexpr const char* AskStrength = "Keep my strength up?";
constexpr const char* AskWhatWrong = "What is wrong with the ruler?";
constexpr const char* SayFarewell = "Thank you. Farewell.";

} // namespace lydiatalk

LydiaConversationProcess::LydiaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("LydiaConversationProcess");
    init({Npc});
}

bool LydiaConversationProcess::step(std::int32_t current)
{
    NPCRecord* lydia = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        then(getFlag(lydiatalk::CompassionCleansed) ? 6 : 7);
        return true;
    case 7:
        sayVoiced(lydia, "Avatar! Everyone has been looking for you. The ruler is upset; you should find him.");
        sayVoiced(lydia, "And take some food along to keep up your strength.");
        addChoice(lydiatalk::Strength, nullptr, lydiatalk::AskStrength);
        addChoice(lydiatalk::WhatWrong, nullptr, lydiatalk::AskWhatWrong);
        addChoice(lydiatalk::Farewell, nullptr, lydiatalk::SayFarewell);
        offerChoices();
        return true;
    // Leaves out its own question and offers the other. State 5 mirrors it, so the player can go
    // back and forth between the two answers.
    case lydiatalk::Strength:
        sayVoiced(lydia, "Food keeps you strong, and you heal faster with a full stomach.");
        addChoice(lydiatalk::WhatWrong, nullptr, lydiatalk::AskWhatWrong);
        addChoice(lydiatalk::Farewell, nullptr, lydiatalk::SayFarewell);
        offerChoices();
        return true;
    case lydiatalk::WhatWrong:
        sayVoiced(lydia, "The city has been horrible, the people so mean.");
        sayVoiced(lydia, "The ruler wants to make things right, but he does not know how.");
        addChoice(lydiatalk::Strength, nullptr, lydiatalk::AskStrength);
        addChoice(lydiatalk::Farewell, nullptr, lydiatalk::SayFarewell);
        offerChoices();
        return true;
    case 6:
        sayVoiced(lydia, "I am glad to see you! Things are better since you did your part. Here, take some food.");
        // The gesture goes to the avatar, who receives the food, not to Lydia. No flag records the
        // gift, so each talk that reaches this state gives FoodGiven, 3, again.
        addGesture(avatar, lydiatalk::TakerGesture, 0);
        // A new stack when he carries no food, so the food the line speaks of arrives.
        giveQuantity(avatar, Food, FoodGiven, 0);
        end();
        return true;
    default:
        return false;
    }
}
