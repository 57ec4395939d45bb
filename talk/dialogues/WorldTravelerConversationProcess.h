#pragma once
// The road travellers, a man (NPC 159) and a woman (NPC 151): talked to (entry 1 only), one remark
// drawn with randomBelow, staged without a gesture: a rain remark when the weather at the speaker
// is above 0, else a day remark from 06:01 to 16:59, else a night remark.

#include "talk/ConversationProcess.h"

#include <span>

class WorldTravelerConversationProcess : public ConversationProcess {
public:
    using Remarks = std::span<const char* const>;

protected:
    WorldTravelerConversationProcess(const char* name, int npc, Remarks rain, Remarks day, Remarks night,
                                     Item* item, Item* other, std::int32_t a, std::int32_t b);
    bool step(std::int32_t current) override;

private:
    Remarks rain;
    Remarks day;
    Remarks night;
};

class WorldTravelerGenericMaleConversationProcess : public WorldTravelerConversationProcess {
public:
    static constexpr int Npc = 159;
    WorldTravelerGenericMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};

class WorldTravelerGenericFemaleConversationProcess : public WorldTravelerConversationProcess {
public:
    static constexpr int Npc = 151;
    WorldTravelerGenericFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
