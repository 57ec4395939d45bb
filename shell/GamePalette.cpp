/*
 * Loads the palette and publishes it through two globals, which the destructor takes back.
 */
#include "shell/GamePalette.h"

#include "core/FileProblems.h"
#include "core/window/Framework.h"

GamePalette* gamePalette = nullptr;

GamePalette::GamePalette(const std::string& path)
{
    if (!palette_.load(path.c_str()))
        FileProblems::reportUnlessMissing(path, "a palette file is 768, 1024 or 1048 bytes long");
    gamePalette = this;
    frameworkPalette = palette_.getRecord();
}

GamePalette::~GamePalette()
{
    // Each global is cleared only while it still points here, so a later palette's publication
    // survives.
    if (palette_.getRecord() && frameworkPalette == palette_.getRecord())
        frameworkPalette = nullptr;
    if (gamePalette == this)
        gamePalette = nullptr;
}
