/*
 * Lists the eight sections of options.ini; each slot is twice the index, so "[Interface]" at 7 is
 * 14.
 */
#include "editor/COptionsFile.h"

COptionsFile::COptionsFile() : CIniFile(false, false) {}

const std::vector<std::string_view>& COptionsFile::SectionHeaders() const
{
    static const std::vector<std::string_view> headers = {
        "[Video]", "[System]", "[Conversation]", "[Game]", "[Lighting]", "[Sound]", "[Performance]", "[Interface]",
    };
    return headers;
}
