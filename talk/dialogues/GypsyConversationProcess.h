#pragma once
// The seer at her table (NPC 98): she tells the avatar of the journey, lets it be put off, and
// holds the reading that chooses the avatar's virtue. The reading is a knock-out of the eight
// virtues over seven questions in three stages (four, two, one), each question between the
// virtues of two slots with its pair of cards turned on the table; the survivor goes into story
// flag 480 and the avatar's levels start again from 0.

#include "talk/ConversationProcess.h"

class GypsyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 98;
    static constexpr int TableTag = 1001;
    static constexpr int CreationDone = 69;
    static constexpr int PutOff = 433;
    static constexpr int ChosenVirtue = 480;
    // Draws of the shuffle before the missing virtues are placed in order.
    static constexpr int MaxDraws = 64;

    GypsyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

    // Shows the pair of cards and asks its question with the two answers (the higher virtue's
    // shown first); nothing for two equal or out-of-range slots or virtues.
    void askVirtuePair(int slotA, int slotB);
    // The table camera, stage 1 and a new shuffle of the eight virtues into the slots.
    void beginReading();

    int getStage() const { return stage; }
    int getPairLow() const { return pairLow; }
    int getPairHigh() const { return pairHigh; }
    const std::int32_t* getSlots() const { return slots; }

protected:
    bool step(std::int32_t current) override;

private:
    // Records an answer and asks the reading's next question (true: the step is over), or at the
    // end of stage 3 reveals the winner and goes on to state 13.
    bool readingStep(std::int32_t current);
    void says(const char* text, std::int32_t gesture = -1);
    void shot(std::int32_t mode, float near, float second, std::int32_t angleOffset, std::int32_t pitch,
              std::int32_t clearedFlags);
    void lineShotMode(std::int32_t mode);
    void offerJourneyChoices();
    void offerAndFrame();

    std::int32_t pairLow = 0;
    std::int32_t pairHigh = 0;
    std::int32_t answersInStage = 0;
    std::int32_t slots[8] = {};
    std::int32_t winners[4] = {};
    std::int32_t stage = 0;
};
