#pragma once
// The three artefacts of spirituality (the Book of Truth, the Candle of Love, the Bell of Courage)
// used near NPC 6's world item, the altar of the quest, while story flag 328 is set: each marks a
// bit of the altar's property 61; with all three marked the ritual asks for the mantra of
// spirituality. The right mantra closes the stage (flag 256) and lets the user use the altar; a
// wrong one clears the marks. Never saved; its readable name is that of the spirit call.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <string>

struct UsecodeArgs;

class SpiritualityRitual : public ItemProcess {
public:
    static constexpr int AltarNpc = 6;
    static constexpr int OpenFlag = 328;
    static constexpr int DoneFlag = 256;
    static constexpr int MarksProperty = 61;
    static constexpr float Reach = 400.0f;
    static constexpr std::int32_t AllMarks = 0x7;
    static constexpr int AnswerLimit = 128;
    static constexpr int BookOfTruth = 1646;
    static constexpr int CandleOfLove = 3128;
    static constexpr int BellOfCourage = 1678;

    SpiritualityRitual(Item* user, Item* altar);
    ~SpiritualityRitual() override;

    void run() override;

    const char* answer() const { return answer_; }

private:
    ItemHandle user_;
    ItemHandle altar_;
    int state_ = 0;
    std::string promptText_;
    char answer_[AnswerLimit + 1] = {};
    ItemHandle effectItem_;
};

// Usecode event 3 of the book (1646) and the bell (1678); event 6 of the candle (3128).
void readBookOfTruth(UsecodeArgs* args);
void ringBellOfCourage(UsecodeArgs* args);
void lightCandleOfLove(UsecodeArgs* args);
