#pragma once
// What the dialogues of the gypsy camp near Rerov and of Lakemere share: the two story flags they
// branch on, the hand-over gestures of a payment or a gift, and the sell option that a trader
// offers only for goods the avatar carries.

#include "talk/dialogues/ScriptedDialogue.h"

class RerovDialogue : public ScriptedDialogue {
public:
    static constexpr int RomBaroDied = 235;
    static constexpr int SacrificeCleansed = 236;
    static constexpr int AvatarHandsOver = 125;
    static constexpr int NpcTakes = 126;

protected:
    using ScriptedDialogue::ScriptedDialogue;

    // The selling option, offered only while the avatar carries goods the list buys.
    void sellOption(std::int32_t next, int list);
    // Both hands of a hand-over on the line queued last: the avatar's and the NPC's.
    void handOverGestures(NPCRecord* npc);
    // The avatar's mana, which the scripts read as his karma.
    static int avatarMana();
};
