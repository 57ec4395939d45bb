#pragma once
// The Usurper's scenes with Dodozevi and Dureviriri, one per entry value from trigger data; four
// of them end in his attack. Every line is unstaged with positional voice off.

#include "talk/ConversationProcess.h"

class UsurperConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 160;
    static constexpr int Dodozevi = 36;
    static constexpr int Dureviriri = 161;

    UsurperConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The line of the speaker (NPC number); a camera text value of 0 keeps the line's own.
    void says(int npc, const char* text, std::int32_t textValue = 0);
};
