#pragma once
// The text bubble every item behaviour shows its messages in.

class Gump;
class Item;

// Closes the bubble already bound to the item and opens a speech gump over it (follow mode 1)
// with the text for displaySeconds; label names the speaker for the caller ("sign", "Fountain")
// and is not shown. The new gump, or null where the game shows none.
Gump* showItemMessage(Item* item, const char* label, const char* text, int displaySeconds, bool acceptAllKeys);
