#pragma once
// Ruvuzori, the counsellor whose voice speaks through the talking objects of the avatar's home
// (the shared record 215): trigger data pick a state through the entry value, and he teaches the
// controls, tells the land's history, notes arrivals and discoveries in the journal and carries
// the Usurper's taunts. Every line is unstaged and spoken by the object itself.

#include "talk/ConversationProcess.h"

class RuvuzoriConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = ObjectRecord;
    static constexpr int FirstSpeechComplete = 213;
    static constexpr int HasAllTutorialItems = 214;
    static constexpr int HumilityCleansed = 164;

    RuvuzoriConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, bool positional = true);
    // The departure check at the house: which of the four bar elements is still missing.
    void departureCheck();
    void taunt();
};
