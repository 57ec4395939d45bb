#pragma once
// The text archives of the player's language (the translations and the miscellaneous texts) and
// their key table, one set per program. For now open reads nothing: no archive is open and no
// text is found.

class TextManager {
public:
    // Opens the key table and both archives, closing what is open first; writable asks for write
    // access (start-up passes false).
    static void open(bool writable);
    // Closes both archives and frees the key table.
    static void close();
};
