#pragma once
// A miner of the serpent queen's mines: thanks once the dragon is dead (global flag 232), else
// three topics about his job and the Scaleguard.

#include "talk/dialogues/GenericConversationProcess.h"

#include <initializer_list>
#include <utility>

class GenericMinerConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 254;
    static constexpr int DragonDeadFlag = 232;

    GenericMinerConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The miner's answer, then the choices in the order shown: (state, text) pairs.
    void answer(const char* line, std::initializer_list<std::pair<std::int32_t, const char*>> choices);
};
