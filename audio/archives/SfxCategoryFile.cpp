/*
 * Reads category records by id, and finds one by name by trying the ids in rising order.
 */
#include "audio/archives/SfxCategoryFile.h"

#include <cstring>

int SfxCategoryFile::findByName(const char* name, SfxCategoryRecord* out)
{
    if (!name)
        return 1;
    const int count = entryCount();
    for (int i = 0; i < count; ++i) {
        SfxCategoryRecord record;
        // Unreadable entries are passed over. The id stays within 0 to 255, so index 256 looks at
        // 0 again.
        if (getCategory(i % 256, &record) == 0 && std::strcmp(record.name, name) == 0) {
            *out = record;
            return 0;
        }
    }
    return 1;
}

int SfxCategoryFile::getCategory(int id, SfxCategoryRecord* out)
{
    std::uint8_t bytes[SfxCategoryRecord::Size];
    if (!readStart(id, bytes, SfxCategoryRecord::Size))
        return 1;
    *out = SfxCategoryRecord::parse(bytes);
    return 0;
}
