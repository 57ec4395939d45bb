#pragma once
// Quitting the game: the contents page's Quit entry asks as the book's message, the exit_game key
// command asks over the frozen view (given back exactly as it was when the answer is no), and a
// yes closes the open book and asks the main loop to end the game.

#include "ui/BookElement.h"

class QuitButton : public BookElement {
public:
    static constexpr int Kind = 13;

    QuitButton(JournalBook* book, int page, const Rect& area);
    int onClick(GumpEvent* event, int u, int v) override;
    int kind() const override { return Kind; }
};

class QuitQuestion {
public:
    static constexpr int Callback = 34;

    // The exit_game command: freezes the view (pointer mode, pointer shown, no avatar control,
    // the view scripted) and asks on the top root.
    static void exitGame();
    // The answer (1 yes, 0 no).
    static void confirm(int answer);
    static void registerCallback();
    static const char* question();
};
