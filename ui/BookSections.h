#pragma once
// Builds the contents of a book's current section: its elements, its text and its page count.

class JournalBook;

class BookSections {
public:
    // Called by JournalBook::openSection when the section changes; sections without contents of
    // their own keep the two (or, in the one-page modes, one) empty pages they were given.
    static void build(JournalBook& book);
};
