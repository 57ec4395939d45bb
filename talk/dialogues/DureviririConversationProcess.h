#pragma once
// Dureviriri (NPC 161): his bargain of the chalice for the lenses and his attack on the gypsies
// of Rerov, each line fired by a trigger script as its own entry state.

#include "talk/ConversationProcess.h"

class DureviririConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 161;
    static constexpr int Gypsy = 7;
    static constexpr int Daughter = 11;

    DureviririConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // A line, staged or unstaged (unstaged ones are not positional), with its gesture (-1 none).
    void line(int participant, const char* text, bool staged, std::int32_t gesture = -1);
    // The text value of the line queued last.
    void textValue(std::int32_t value);
    void bargainChoices(bool why, bool noDeal);
};
