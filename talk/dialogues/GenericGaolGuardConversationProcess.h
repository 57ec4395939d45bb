#pragma once
// A guard of the gaol: challenges the avatar, shouts to stop and attacks; gossips when the avatar
// comes near.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericGaolGuardConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 74;
    static constexpr int FreedPrisonerFlag = 333;

    GenericGaolGuardConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
