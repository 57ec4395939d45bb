#pragma once
// Flann (NPC 100): Wyvernwine for her sick family, later news of her son Jordan; both kindnesses
// are rewarded with karma.

#include "talk/ConversationProcess.h"

class FlannConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 100;
    static constexpr int Wyvernwine = 3130;
    static constexpr int JordansJournal = 5592;

    FlannConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
