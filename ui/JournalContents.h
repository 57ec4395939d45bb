#pragma once
// Journal section 0: links to the options, saving and loading and the credits on the left page,
// the table of contents on the right page.

class JournalBook;

class JournalContents {
public:
    static void build(JournalBook& book);
};
