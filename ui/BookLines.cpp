/*
 * Looks a line up by number; english must not be null, being the fallback.
 */
#include "ui/BookLines.h"

#include "talk/LineTranslation.h"

std::string BookLines::get(int number, const char* english)
{
    const auto translated = translateLineByNumber(number, english);
    return translated ? translated->getText() : english;
}
