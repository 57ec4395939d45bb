#pragma once
// The text archives of the player's language, one set per program: the translations of the
// conversation lines (found through the key table text.dat) and the miscellaneous texts by number.
// An entry is a text of 16-bit characters without a terminator.

#include <cstdint>
#include <string>

class TextManager {
public:
    // Opens the key table and both archives of the static folder, closing what is open first;
    // writable asks for write access (start-up passes false). Without the key table no archive is
    // opened; without the text archive the miscellaneous one is not opened either.
    static void open(bool writable);
    // Closes both archives and frees the key table.
    static void close();

    // The entry number of the key text; false when the key table lacks it or is missing.
    static bool findTextId(const char* key, std::int32_t& id);
    // The length in 16-bit characters of a text archive entry; false and 0 when it has no text.
    static bool getTextLength(std::int32_t id, std::int32_t& length);
    // Copies the whole entry (length x 2 bytes) into buffer; false when it has no text.
    static bool readText(std::int32_t id, std::uint16_t* buffer);
    // The same on the miscellaneous-text archive.
    static bool getMiscTextLength(std::int32_t id, std::int32_t& length);
    static bool readMiscText(std::int32_t id, std::uint16_t* buffer);

    // Whether each file is open.
    static bool hasKeyTable();
    static bool hasTextArchive();
    static bool hasMiscArchive();
};
