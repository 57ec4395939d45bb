#pragma once
// The game palette: the palette of sorn.pal, which the software canvases copy and the window
// framework uses for windows with the palette flag. Without a readable file the palette has no
// record and the framework gets none; a file that is there but cannot be read is reported.

#include <string>

#include "core/Palette.h"

class GamePalette {
public:
    // Loads the palette file at path and publishes this object and its record.
    explicit GamePalette(const std::string& path);
    ~GamePalette();
    GamePalette(const GamePalette&) = delete;
    GamePalette& operator=(const GamePalette&) = delete;

    const Palette& palette() const { return palette_; }
    bool isLoaded() const { return palette_.getRecord() != nullptr; }

private:
    Palette palette_;
};

// Published by the constructor; null while none exists.
extern GamePalette* gamePalette;
