#pragma once
// Texts of the book pages: translated lines by number with the English text as fallback.

#include <string>

class BookLines {
public:
    static std::string get(int number, const char* english);
};
