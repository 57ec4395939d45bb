#pragma once
// Duzaruz (NPC 6), back from the realm of spirits: he tells what the Usurper is, why the ruler
// went into the Abyss and how the ruler's seal can be passed, raises Zirezuv's spirit through the
// spirit-return ritual, and after it sends the avatar to the Isle of Vigil, ending his own scene
// at once (state 12) so that trigger data take over.

#include "talk/ConversationProcess.h"

class DuzaruzConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 6;
    static constexpr int SpiritualityCleansed = 222;
    static constexpr int Resurrected = 256;
    static constexpr int KnowsAboutUsurper = 257;
    static constexpr int ZirezuvSummoned = 342;
    static constexpr int Zirezuv = 126;
    static constexpr int RitualTag = 54046;

    DuzaruzConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text);
    void usurperLines(std::int32_t current);
    void explanation(std::int32_t current);
};
