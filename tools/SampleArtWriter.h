#pragma once
// Writes the sample world's drawable content into a game folder's static folder: the game palette
// sorn.pal; the texture bitmaps in bitmapsh.flx (8-bit), bitmap16.flx and bitmapC.flx (16-bit
// 5-6-5); the bitmap-info archives sdInfo.flx, sdInfo16.flx and sdInfoC.flx describing every
// bitmap their archives hold (the interface art included); sappear.flx with the appearances; and
// for each map the cells' pre-rendered terrain textures, texture8.N and texture16.N.

#include <map>
#include <string>
#include <vector>

#include "tools/TextureGenerator.h"

class SampleArt;
class SampleWorld;
class AppearanceWriter;

class SampleArtWriter {
public:
    // False, with error set, on the first file that cannot be written.
    static bool write(const SampleArt& art, const SampleWorld& world, const std::string& gameFolder,
                      std::string& error);

    // The record of one appearance of the source.
    static std::vector<std::uint8_t> appearanceRecord(const SampleArt& art, int index);
    // The pre-rendered texture of the cell at tile (x0, y0) of the map, blended from the tile
    // bitmaps of the source (the first frame of each, kept in tiles once made) and shaded by slope.
    static Image cellTexture(const SampleArt& art, const SampleWorld& world, int mapIndex, int x0, int y0,
                             std::map<int, Image>& tiles);
};
