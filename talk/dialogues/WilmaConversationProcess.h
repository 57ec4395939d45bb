#pragma once
// Wilma (NPC 109), Barny's mother, carried off by the brigands: held in their camp (area 20) she
// cries for help until Tristan is dead, then tells what she overheard; at home she thanks the avatar.

#include "talk/ConversationProcess.h"

class WilmaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 109;
    static constexpr int BrigandCamp = 20;

    WilmaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
