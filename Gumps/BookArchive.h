#pragma once
// The book archive of the player's language (books-en.flx or its translation), one per program:
// opened read-only at start-up when it exists, closed at shut-down.

#include <memory>
#include <string>

class FlexFile;

class BookArchive {
public:
    // Closes any open archive and opens the one at path read-only; false, leaving it closed, when
    // it cannot be opened. A missing archive is not created.
    static bool open(const std::string& path);
    static void close();
    // The open archive, or null.
    static FlexFile* archive();
};
