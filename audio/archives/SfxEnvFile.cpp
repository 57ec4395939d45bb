/*
 * Reads one acoustic environment record by number, accepting entries shorter than the full record.
 */
#include "audio/archives/SfxEnvFile.h"

#include <algorithm>

int SfxEnvFile::getEnvironment(int number, SfxEnvironmentRecord* out)
{
    const std::int32_t size = usableSize(number, SfxEnvironmentRecord::UsedSize);
    if (size < 0)
        return 1;
    std::uint8_t bytes[SfxEnvironmentRecord::Size] = {};
    // Longer entries are cut to the record, so the read fits the buffer.
    const std::int32_t n = std::min<std::int32_t>(size, SfxEnvironmentRecord::Size);
    if (file_.readEntry(number, bytes, n, 0) != n)
        return 1;
    *out = SfxEnvironmentRecord::parse(bytes);
    return 0;
}
