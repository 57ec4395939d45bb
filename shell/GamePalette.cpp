#include "shell/GamePalette.h"

#include "core/window/Framework.h"

GamePalette* gamePalette = nullptr;

GamePalette::GamePalette(const std::string& path)
{
    palette_.load(path.c_str());
    gamePalette = this;
    frameworkPalette = palette_.getRecord();
}

GamePalette::~GamePalette()
{
    if (palette_.getRecord() && frameworkPalette == palette_.getRecord())
        frameworkPalette = nullptr;
    if (gamePalette == this)
        gamePalette = nullptr;
}
