#pragma once
// What a choice or text-entry gump hands back, shared between the gump and the process that asked:
// the gump fills it in when it closes, so the asker reads it after the gump is gone, and an asker
// that ends first closes the gump through it (cancel).

#include <string>

class Gump;

struct GumpAnswer {
    bool closed = false;
    // The index of the chosen reply (0 until one is chosen).
    int choice = 0;
    // The typed text.
    std::string text;
    // The gump while it is open; cleared when it goes.
    Gump* gump = nullptr;

    // Closes the gump when it is still open.
    void cancel();
};
