#pragma once
// Vudizor (NPC 148), the shepherdess of New Dizirura and keeper of the humility sigil: she gives
// the sigil (the Crook of Humility) for killing the wolves' alpha and destroying the vultures'
// nest, tells the mantra of humility and where the hidden shrine, the glyph and the whirlpools are.

#include "talk/ConversationProcess.h"

class VudizorConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 148;
    static constexpr int CrookOfHumility = 5496;

    VudizorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // Her staged line with a gesture; her unstaged remark; the avatar's staged line.
    void says(const char* text, std::int32_t gesture = -1);
    void remarks(const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text, std::int32_t gesture = -1);
    // An avatar reply leading to next, added as the script calls it (shown in reverse).
    void reply(std::int32_t next, std::int32_t gesture, const char* text);
    void sigilQuestion(std::int32_t gesture);
    void mantraQuestion(std::int32_t gesture);
    void journalOnce(int guard, const char* text);
    void offerHelp();
};
