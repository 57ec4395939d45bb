#pragma once
// Leon (NPC 42), the capital's boyer: he sells bows and arrows in his shop (area 14) and, for
// 300 gold, teaches the triple shot on his range.

#include "talk/dialogues/ScriptedDialogue.h"

class LeonConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 42;
    static constexpr int ShopArea = 14;
    static constexpr int SpeechSquare = 4;
    static constexpr int BuyList = 192;
    static constexpr int SellList = 193;
    static constexpr int LessonPrice = 300;

    LeonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void tradeMenu(bool withTraining);
};
