#pragma once
// The voice of a guarded gate or barrier (NPC 238): entered with 100 from its trigger, it asks for
// the password, mantra or spell words of its variant (bits 14 to 17 of the gate item's flag word)
// and runs the gate's trigger script 2 (it opens) for a right answer or 3 (the refusal) for a
// wrong one. A variant the data does not define ends the talk (logged once).

#include "talk/ConversationProcess.h"

class QuestionsProcess : public ConversationProcess {
public:
    static constexpr int Npc = 238;
    static constexpr int VariantShift = 14;
    static constexpr std::uint32_t VariantMask = 0xF;
    static constexpr int Variants = 6;
    static constexpr int BarrierMantraToldFlag = 350;
    static constexpr std::int32_t Opens = 4;
    static constexpr std::int32_t Refused = 5;
    static constexpr std::int32_t HonorMantra = 6;
    // The variant of the tunnel gate that halts sailors.
    static constexpr int SailorsGate = 1;

    QuestionsProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

    // The variant of a gate item.
    static int variantOf(const Item* gate);
    // The answer a variant expects; empty for one that asks nothing.
    static const char* answerOf(int variant);

protected:
    bool step(std::int32_t current) override;

private:
    void runGateTrigger(int which);
    void ask();
};
