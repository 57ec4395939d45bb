#pragma once
// A cultist of the serpent queen: silent on talk; cries of praise or warning when the avatar comes near.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericCultMemberConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 253;

    GenericCultMemberConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
