#pragma once
// Calan (NPC 113), a thief's lost soul: three arguments, in any order and over any number of
// talks, bring him to admit the truth about himself and point to the Book of Truth.

#include "talk/ConversationProcess.h"

class CalanConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 113;

    CalanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    // An argument: straight to the admission when the other two were made, else its lines and
    // flag.
    bool argued(int otherA, int otherB);
};
