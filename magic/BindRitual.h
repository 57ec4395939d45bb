#pragma once
// The bind ritual at a ritual circle: five lit candles, a spell scroll and the spell's reagents
// within 70 units of the circle's item, and the spell's incantation typed by the player, teach the
// avatar the spell and raise its highest circle. Set up at once on construction; a second ritual on
// a circle where one runs ends at once. Never saved: a ritual set up locks saving until it ends,
// so that no save and load drops it between the prompt and the binding.
//
// With Q7_LOG: "ritual: bind spell <n> prompt "<incantation>"" when the prompt opens, "ritual:
// bind spell <n> wrong" for other words, "ritual: bind spell <n> learnt, circle <c>" when bound.

#include "usecode/SavingHold.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <string>

class BindRitual : public ItemProcess {
public:
    static constexpr float Reach = 70.0f;
    static constexpr int CandleType = 2912;
    static constexpr std::uint32_t LitFlag = 0x4000;
    static constexpr int ReagentBase = 2199;
    static constexpr int ScrollBase = 5522;
    static constexpr int Candles = 5;
    static constexpr int AnswerLimit = 128;
    static constexpr int HighestCircle = 8;
    // Reagent type of each slot; slot i is bit 1 << i of a reagent mask.
    static constexpr int ReagentTypes[8] = {2199, 2195, 2194, 2193, 2198, 2192, 2197, 2196};

    explicit BindRitual(Item* ritualItem);
    ~BindRitual() override;

    void run() override;

    int spell() const { return spell_; }
    int candleCount() const { return candleCount_; }
    std::uint32_t reagentMask() const { return reagentMask_; }
    int state() const { return state_; }
    // The typed answer (at most AnswerLimit characters).
    const char* answer() const { return answer_; }

private:
    void setup();
    void douseCandles();
    // The effect's item is waited on; false (the ritual ends) when none was made.
    bool keepEffect(Item* effect);
    void ask(Item* ritual);
    void check(Item* ritual);
    void bind(Item* ritual, Item* avatar);

    ItemHandle ritualItem_;
    ItemHandle candles_[Candles];
    int candleCount_ = 0;
    ItemHandle reagents_[8];
    std::uint32_t reagentMask_ = 0;
    std::uint32_t neededReagents_ = 0;
    ItemHandle scrollItem_;
    int spell_ = 0;
    int spellCircle_ = 0;
    int avatarCircle_ = 0;
    int state_ = 0;
    ItemHandle effectItem_;
    char answer_[AnswerLimit + 1] = {};
    std::string promptText_;
    SavingHold savingHold_;
};
