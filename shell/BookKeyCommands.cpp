/*
 * Binds named key commands to opening the journal or the spellbook at a given section and page,
 * and to leaving the game. A table holds one row per book command, and a handler is generated from
 * each row, so handler and name share an index that registration relies on. When a key event
 * arrives, the handler checks the event and the interface bar, then opens the book and turns to
 * the row's section.
 */
#include "shell/BookKeyCommands.h"

#include <array>
#include <cstddef>
#include <utility>

#include "Gumps/GumpEvent.h"
#include "shell/GameViewGump.h"
#include "shell/KeymapManager.h"
#include "ui/InterfaceBar.h"
#include "ui/JournalBook.h"
#include "ui/QuitQuestion.h"

namespace {

struct BookCommand {
    const char* name;
    int bookKind;
    int section;  // -1: where the book was left
    int page;
};

// Handlers and registration take their number from this table, so a new row needs no other change
// here. The circles share section 1 at two pages each: circle n starts at page 2n, circle 8 at
// page 16.
constexpr BookCommand bookCommands[] = {
    {"open_journal", JournalBook::Journal, -1, 0},
    {"open_spellbook", JournalBook::Spellbook, -1, 0},
    {"journal_stats", JournalBook::Journal, 1, 0},
    {"journal_history", JournalBook::Journal, 2, 0},
    {"journal_diary_first_page", JournalBook::Journal, 3, 0},
    {"journal_diary_last_page", JournalBook::Journal, 3, -1},
    {"journal_bestiary", JournalBook::Journal, 4, 0},
    {"journal_options", JournalBook::Journal, 5, 0},
    {"journal_save", JournalBook::Journal, 6, 0},
    {"journal_load", JournalBook::Journal, 6, 2},
    {"spellbook_circle_0", JournalBook::Spellbook, 1, 0},
    {"spellbook_circle_1", JournalBook::Spellbook, 1, 2},
    {"spellbook_circle_2", JournalBook::Spellbook, 1, 4},
    {"spellbook_circle_3", JournalBook::Spellbook, 1, 6},
    {"spellbook_circle_4", JournalBook::Spellbook, 1, 8},
    {"spellbook_circle_5", JournalBook::Spellbook, 1, 10},
    {"spellbook_circle_6", JournalBook::Spellbook, 1, 12},
    {"spellbook_circle_7", JournalBook::Spellbook, 1, 14},
    {"spellbook_circle_8", JournalBook::Spellbook, 1, 16},
    {"spellbook_rituals", JournalBook::Spellbook, 2, 0},
    {"spellbook_glossary", JournalBook::Spellbook, 3, 0},
    {"spellbook_reagents", JournalBook::Spellbook, 4, 0},
};

// A handler receives nothing but the event, so its row is fixed at compile time through Index. It
// returns 1 when a book was opened, else 0.
template <int Index>
int bookCommand(const void* event)
{
    const auto* key = static_cast<const GumpEvent*>(event);
    // Only the first press counts, not a release or a held key's repeats, and nothing happens
    // while a book is already open.
    if (!key || !(key->modifiers & GumpEvent::Press) || (key->modifiers & GumpEvent::Repeat) || currentBook)
        return 0;
    const BookCommand& command = bookCommands[Index];
    GameViewGump* view = gameViewGump();
    // The book opens only while its element on the interface bar is available, so a key cannot
    // reach a book the bar does not offer.
    const int element = command.bookKind == JournalBook::Journal ? InterfaceBar::Journal : InterfaceBar::Spellbook;
    if (!view || !view->interfaceBar || !view->interfaceBar->isAvailable(element))
        return 0;
    JournalBook* book = openJournal(command.bookKind);
    if (book && command.section >= 0)
        book->openSection(command.section, command.page);
    return book ? 1 : 0;
}

// Expands the indices 0, 1, 2 and so on into bookCommand<0>, bookCommand<1>, bookCommand<2>,
// keeping the order of the table.
template <std::size_t... I>
constexpr auto handlers(std::index_sequence<I...>)
{
    return std::array<KeyCommandHandler, sizeof...(I)>{bookCommand<int(I)>...};
}

int exitGameCommand(const void* event)
{
    const auto* key = static_cast<const GumpEvent*>(event);
    if (!key || !(key->modifiers & GumpEvent::Press) || (key->modifiers & GumpEvent::Repeat))
        return 0;
    QuitQuestion::exitGame();
    return 1;
}

} // namespace

void registerBookCommands(KeymapManager* keymap)
{
    if (!keymap)
        return;
    // Looked up before registering, so that a command already known keeps its category; an unknown
    // one gets category 1.
    const KeyCommand* exitGame = keymap->findCommand("exit_game");
    keymap->registerCommand("exit_game", exitGameCommand, exitGame ? exitGame->category : 1, "undefined");
    constexpr auto table = handlers(std::make_index_sequence<std::size(bookCommands)>());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyCommand* known = keymap->findCommand(bookCommands[i].name);
        keymap->registerCommand(bookCommands[i].name, table[i], known ? known->category : 1, "undefined");
    }
}
