#pragma once
// Kimberly (NPC 88), priestess of the Cathedral of Love: the stolen Silver Wyvern, the two vials of
// Wyvernwine and the charity money kept by the mayor's office.

#include "talk/ConversationProcess.h"

class KimberlyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 88;
    static constexpr int Wyvernwine = 906;
    static constexpr int VialsGiven = 2;
    static constexpr int Money = 5211;

    KimberlyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
