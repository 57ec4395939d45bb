/*
 * Finds sound templates by id or exact name. The lookups read just the header at the start of an
 * entry, while load reads the whole entry and has SoundTemplate parse it.
 */
#include "audio/archives/SfxTemplateFile.h"

#include "audio/archives/SoundTemplate.h"

#include <cstring>

int SfxTemplateFile::findByName(const char* name, SoundTemplateHeader* out)
{
    if (!name)
        return 1;
    const int count = entryCount();
    for (int i = 0; i < count; ++i) {
        SoundTemplateHeader header;
        // Entries without a readable header are passed over, and the lowest matching id wins.
        if (getHeader(i, &header) == 0 && std::strcmp(header.name, name) == 0) {
            *out = header;
            return 0;
        }
    }
    return 1;
}

int SfxTemplateFile::getHeader(int id, SoundTemplateHeader* out)
{
    std::uint8_t bytes[SoundTemplateHeader::Size];
    if (!readStart(id, bytes, SoundTemplateHeader::Size))
        return 1;
    *out = SoundTemplateHeader::parse(bytes);
    return 0;
}

int SfxTemplateFile::load(int id, SoundTemplate* out)
{
    const std::int32_t size = usableSize(id, SoundTemplateHeader::Size);
    if (size < 0 || !out)
        return 1;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    const std::int32_t got = file_.readEntry(id, image.data(), size, 0);
    // A short read is accepted if it covers the header; the parser is told the count that arrived.
    if (got < SoundTemplateHeader::Size)
        return 1;
    return out->parse(image.data(), static_cast<std::size_t>(got)) ? 0 : 1;
}
