#pragma once
// A Scaleguard: silent on talk; taunts that recognise the avatar when it comes near.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericScaleguardConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 332;

    GenericScaleguardConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
