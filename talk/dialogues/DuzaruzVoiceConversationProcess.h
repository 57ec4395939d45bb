#pragma once
// Duzaruz's voice (NPC 239), speaking through the stones of spirituality while his body lies in
// the Well of Souls: three talks in order, the check for the three artifacts, the instructions for
// the Ritual of Return, and the catch-up talks that make up for missed ones (9, 10) with the
// dispatcher (104) that picks whichever is due.

#include "talk/ConversationProcess.h"

class DuzaruzVoiceConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 239;
    static constexpr int FirstTalk = 258;
    static constexpr int SecondTalk = 259;
    static constexpr int ThirdTalk = 260;
    static constexpr int ArtifactsGuard = 658;
    static constexpr int RitualGuard = 659;
    static constexpr int Bell = 1678;
    static constexpr int Book = 1646;
    static constexpr int Candle = 3128;

    DuzaruzVoiceConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
    void avatarSays(const char* text);
    // The lines shared by the talks and their catch-ups.
    void columnsLines(bool withFarewell);
    void trappedLines();
    void wayLines();
    void firstJournal();
    void secondJournal();
    void thirdJournal();
};
