#pragma once
// A book text laid out as a readable book, a scroll or a small note, and the opener of notes
// picked up in the world.

class JournalBook;

class BookTextPages {
public:
    // Book text n in the region of the book's mode; a note of other than two lines is centred
    // on its half-height page.
    static void build(JournalBook& book, int n);
    // Records book text n in the diary (under the real date on map 14, else the game day) and
    // opens it as a small page, which becomes currentBook; with a book already open, answers that
    // book and opens nothing.
    static JournalBook* openSmallPage(int n);
};
