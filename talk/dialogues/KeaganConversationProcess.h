#pragma once
// Keagan (NPC 343), the cartographer: two treasure maps, a sea chart and a cave map for sale, and
// the way to New Dizirura through the tunnel by the lighthouse, with four journal entries.

#include "talk/dialogues/RidDialogue.h"

class KeaganConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 343;

    KeaganConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The avatar has asked for New Dizirura and does not yet know of the password.
    static bool asksTheWay();
    void greet(const char* question);
    // His four lines on the way to New Dizirura and two journal entries.
    void directions();
    void sell(int price, int type);
};
