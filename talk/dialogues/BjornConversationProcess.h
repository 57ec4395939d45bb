#pragma once
// Bjorn (NPC 341), a sailor in the tavern, with Aneassa (342): he wants the avatar's name, sends
// him to the cartographer and sells the password hint for 50 gold.

#include "talk/dialogues/RidDialogue.h"

class BjornConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 341;

    BjornConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void offerPayment();
};
