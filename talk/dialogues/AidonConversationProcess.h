#pragma once
// Aidon (NPC 27), mayor of the capital: his policy of sending the sick and the poor to Millbrook,
// his public speech and the goblin raid on it (entry states 100 to 103, started by the world), his
// daughter's rescue, the Heart of Compassion he hands over, and the nuns' charity money.

#include "talk/ConversationProcess.h"

class AidonConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 27;
    static constexpr int PegLegJoe = 84;
    static constexpr int Bailey = 284;
    static constexpr int Leon = 42;
    static constexpr int Margery = 261;
    static constexpr int Heart = 4956;
    static constexpr int SpeechSquare = 4;
    static constexpr int House = 2;

    AidonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    bool beforeRaid(std::int32_t current);
    bool speechAndRaid(std::int32_t current);
    bool afterRaid(std::int32_t current);
    bool afterRestoration(std::int32_t current);
    // A townsman's line at the speech, only while he stands on the square.
    void cheer(int npc, const char* text);
    void unvoiced(int npc, const char* text);
    void merchants();
    void meribethWell();
};
