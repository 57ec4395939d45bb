/*
 * Stores and restores the reading places as one block; load() must read the fields in the order
 * save() writes them.
 */
#include "ui/BookPlaces.h"

#include "core/SaveStream.h"

BookPlaces bookPlaces;

void BookPlaces::reset()
{
    rememberedPage.fill(0);
    rememberedSection.fill(0);
    diaryDay = -1;
}

void BookPlaces::save() const
{
    SaveStream::writeU32(version);
    for (std::int32_t page : rememberedPage)
        SaveStream::writeI32(page);
    for (std::int32_t section : rememberedSection)
        SaveStream::writeI32(section);
    SaveStream::writeI32(diaryDay);
}

bool BookPlaces::load()
{
    std::uint32_t stored = 0;
    if (!SaveStream::readU32(stored) || stored > version)
        return false;
    // Filled separately and assigned at the end, so a failed read leaves the current places
    // unchanged.
    BookPlaces read;
    for (std::int32_t& page : read.rememberedPage)
        if (!SaveStream::readI32(page))
            return false;
    for (std::int32_t& section : read.rememberedSection)
        if (!SaveStream::readI32(section))
            return false;
    // Keeps the current day when a version 0 block supplies none.
    read.diaryDay = diaryDay;
    if (stored >= 1 && !SaveStream::readI32(read.diaryDay))
        return false;
    *this = read;
    return true;
}
