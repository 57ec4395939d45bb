#pragma once
// Batista (NPC 290), the mage of Vezereve who keeps the Writ of Honesty: she charms, gossips about
// Tydus, and trades the writ for Seline's magic shield with a story about Seline that is a lie.

#include "talk/ConversationProcess.h"

class BatistaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 290;
    static constexpr int Shield = 4936;
    static constexpr int Writ = 4938;

    BatistaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The farewell option, always shown last: it names her once the avatar knows her name.
    void farewell();
    void information(bool withFarewell = true);
    // The bargain's two first options (watch her help Seline, or ask why she lied about her).
    void bargainOptions();
    // The shield for the writ, with the gestures of the hand-over.
    void exchange();
    void reproach();
};
