/*
 * Reads an item type's template id from the first four bytes of its entry, lowest byte first.
 */
#include "audio/archives/SfxAssocFile.h"

int SfxAssocFile::getTemplate(int itemType, std::uint32_t* templateId)
{
    std::uint8_t bytes[4];
    if (!readStart(itemType, bytes, 4))
        return 1;
    *templateId = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
                  | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return 0;
}
