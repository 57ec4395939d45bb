#pragma once
// Thornwick's generic townsfolk: talked to (entry 1 only), one of two remarks, staged, without a
// gesture; the shrine of justice's restoration (flag 249) chooses the pair and randomBelow (2) the
// remark, the first on 1.

#include "talk/dialogues/ScriptedDialogue.h"

#include <array>

class ThornwickGenericConversationProcess : public ScriptedDialogue {
public:
    using Remarks = std::array<const char*, 2>;

protected:
    ThornwickGenericConversationProcess(const char* name, int npc, const Remarks& before, const Remarks& after,
                                        Item* item, Item* other, std::int32_t a, std::int32_t b);
    bool step(std::int32_t current) override;

private:
    int npc;
    const Remarks& before;
    const Remarks& after;
};

class ThornwickGenericMaleConversationProcess : public ThornwickGenericConversationProcess {
public:
    static constexpr int Npc = 164;
    static const Remarks BeforeShrine;
    static const Remarks AfterShrine;

    ThornwickGenericMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};

class ThornwickGenericFemaleConversationProcess : public ThornwickGenericConversationProcess {
public:
    static constexpr int Npc = 163;
    static const Remarks BeforeShrine;
    static const Remarks AfterShrine;

    ThornwickGenericFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
