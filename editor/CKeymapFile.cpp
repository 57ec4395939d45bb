/*
 * Reads a key-map file through a normalizing step and names its sections for CIniFile.
 */
#include "editor/CKeymapFile.h"

#include "editor/FileBytes.h"
#include "editor/NormalizeKeymapFile.h"

CKeymapFile::CKeymapFile() : CIniFile(true, true) {}

bool CKeymapFile::LoadNormalized(const std::string& path)
{
    // A failed read returns before LoadBytes, so this call leaves the content already held as it
    // was.
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    LoadBytes(NormalizeKeymapText(*bytes), path);
    return true;
}

const std::vector<std::string_view>& CKeymapFile::SectionHeaders() const
{
    // The order fixes the slots, each twice the index: "[COMMENTS]" at index 9 is slot 18.
    static const std::vector<std::string_view> headers = {
        "[MOVEMENT COMMANDS]",      "[INTERACTION COMMANDS]",         "[COMBAT COMMANDS]",
        "[GENERAL OPTIONS COMMANDS]", "[CAMERA CONTROL COMMANDS]",    "[ENGINE TUNING COMMANDS]",
        "[CHEAT COMMANDS]",         "[CODE TEST COMMANDS]",           "[DEVELOPMENT CONTROL COMMANDS]",
        "[COMMENTS]",
    };
    return headers;
}
