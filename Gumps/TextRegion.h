#pragma once
// A rectangle of a page layout: a text box text flows into, or an exclusion text flows around,
// applying to a range of pages.

#include <cstdint>

#include "core/Rect.h"

struct TextRegion {
    static constexpr std::uint8_t TextBox = 1;
    static constexpr std::uint8_t Exclusion = 2;
    static constexpr std::uint8_t NotOnOdd = 4;
    static constexpr std::uint8_t NotOnEven = 8;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint8_t firstPage = 0;
    std::uint8_t lastPage = 0;
    std::uint8_t flags = 0;

    bool isOnPage(int page) const
    {
        if (page < firstPage || page > lastPage)
            return false;
        if ((page & 1) ? (flags & NotOnOdd) : (flags & NotOnEven))
            return false;
        return true;
    }
};
