#pragma once
// The pictures of the sample world's panels, in the interface's reserved palette entries: the
// message box (a frame with transparent rounded corners and its buttons in three states for each
// of the three languages) and the world map of map 14 with its two position markers.

#include <cstdint>
#include <map>
#include <vector>

class PanelArt {
public:
    static constexpr int MessageBackground = 516;
    static constexpr int BackgroundWidth = 184;
    static constexpr int BackgroundHeight = 110;
    static constexpr int CornerRadius = 9;
    static constexpr int ButtonWidth = 46;
    static constexpr int ButtonHeight = 21;
    static constexpr int MapPicture = 692;
    static constexpr int MarkerOn = 536;
    static constexpr int MarkerOff = 535;

    // The button bitmaps by button (0 cancel, 1 confirm), state (0 normal, 1 under the pointer,
    // 2 pressed) and language (0 to 2).
    static int buttonBitmap(int button, int state, int language);
    // Every panel bitmap by its number.
    static std::map<int, std::vector<std::uint8_t>> bitmaps();
};
