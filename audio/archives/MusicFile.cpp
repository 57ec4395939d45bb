/*
 * Looks up music tracks by entry number, giving either the parsed header or a new sample source
 * made over the archive's file.
 */
#include "audio/archives/MusicFile.h"

#include "audio/archives/FlexEntrySampleSource.h"
#include "audio/archives/LoadedSampleSource.h"

int MusicFile::getHeader(int number, SampleHeader* out)
{
    std::uint8_t bytes[SampleHeader::Size];
    if (!readStart(number, bytes, SampleHeader::Size))
        return 1;
    *out = SampleHeader::parse(bytes);
    return 0;
}

int MusicFile::getSource(int number, std::unique_ptr<SampleSource>* out, bool debugStreamers)
{
    // A minimum of 1 turns away empty entries before out is touched.
    if (usableSize(number, 1) < 0)
        return 1;
    if (debugStreamers)
        *out = std::make_unique<LoadedSampleSource>(&file_, number);
    else
        *out = std::make_unique<FlexEntrySampleSource>(&file_, number);
    return 0;
}
