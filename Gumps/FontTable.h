#pragma once
// The nineteen gump fonts, loaded once from the bitmaps their table names. A font index outside
// the table selects font 0.

#include <cstdint>
#include <functional>
#include <vector>

#include "Gumps/Font.h"

class FontTable {
public:
    static constexpr int FontCount = 19;
    using ShapeSource = std::function<std::vector<std::uint8_t>(int bitmap)>;

    // Loads every font through source (a second call while created does nothing).
    static void create(const ShapeSource& source);
    static void destroy();
    static bool created();
    static const Font& font(int index);
    // The bitmap number font index is loaded from.
    static int bitmapOf(int index);
};
