#pragma once
// The talk of a spirit called back by the spirit-return ritual: Durir's ghost (244) speaks from
// state 100, Zirezuv (126) from his entry state; other NPCs have none.

class Item;
class Process;

// Builds the spirit's talk with its item and the listener; null when the NPC has none or the talk
// ended as it was built (nothing to wait for).
Process* startSpiritConversation(int npc, Item* spirit, Item* listener);
