#pragma once
// Journal sections 7 and 8: the credits and the quotes, two fixed texts of the program.

class JournalBook;

class CreditsPages {
public:
    static void buildCredits(JournalBook& book);
    static void buildQuotes(JournalBook& book);
};
