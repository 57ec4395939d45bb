#pragma once
// Handlers of the item usecode table that start no process of their own: the ritual altar and the
// readable scrolls and books.

struct UsecodeArgs;

// The ritual altar (type 5318). Damage with bit 0x40 (fire) lights the light sources around it and
// starts the bind ritual; its first entry into the fast area sets its pentagon of candles.
void altarDamage(UsecodeArgs* args);
void altarFastArea(UsecodeArgs* args);
// Scrolls (2165, 2171): with property 77 above 0 and no book open, book text property 77 opens as a
// scroll bound to the item; the item's trigger 0 runs in every case.
void useScroll(UsecodeArgs* args);
// Books (826): the same, opened as a book.
void useBook(UsecodeArgs* args);
