#pragma once
// The game's skygate input for a conversation holding a destination request.

class ConversationProcess;
class Process;

// A SkygateInputProcessor whose conversation side is the waiting talk; null when there is no talk.
Process* makeGameSkygateInput(ConversationProcess& talk);
