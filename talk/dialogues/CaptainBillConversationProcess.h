#pragma once
// Captain Bill (NPC 118), the drowned ship's ghost: when the avatar comes near the crew (Davey,
// NPC 182, and Simon, NPC 119) replays the sinking, or takes leave once the shrine of compassion
// is restored. All unstaged.

#include "talk/ConversationProcess.h"

class CaptainBillConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 118;
    static constexpr int Davey = 182;
    static constexpr int Simon = 119;

    CaptainBillConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
