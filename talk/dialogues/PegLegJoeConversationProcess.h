#pragma once
// Peg Leg Joe (NPC 84) of Millbrook, a lamed adventurer: he trains the staff for 250 gold, all of
// it for the town's poor fund, collects donations of 20 gold and knows of the goblins and of the
// knights bound for Drakhollow. The capital's mayor (NPC 27) takes part without a line.

#include "talk/ConversationProcess.h"

class PegLegJoeConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 84;
    static constexpr int Mayor = 27;
    static constexpr int TrainingPrice = 250;
    static constexpr int Donation = 20;

    PegLegJoeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    bool untrained() const;
    void offerTraining();
    // The training offer above the options added so far, while the staff level is below 1.
    void trainingGroup();
    void donationOptions();
    int gold() const;
};
