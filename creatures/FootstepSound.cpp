/*
 * Plays the sound of a footstep and tells the caller what was stepped on. loadFootstepSounds first
 * fills the category ids that playback reads from the surface table. A step then looks for an item
 * under the walker, and failing that takes the surface from the map tile's texture. The result is
 * a row number of that table, or -1 when there is no walker, map or sounding surface.
 */
#include "creatures/FootstepSound.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SoundTemplate.h"
#include "core/WorldPoint.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <vector>

// Row order matters: tileSurfaces and the surface constants index this table. Ids stay 0 until
// loadFootstepSounds looks them up by name, and the last two rows share a name and so get the same
// id.
FootfallSurface footfallSurfaces[FootfallSurfaceCount] = {
    {0, "Footfall - Burned"}, {0, "Footfall - Dirt"},  {0, "Footfall - Grass"}, {0, "Footfall - Gravel"},
    {0, "Footfall - Leaves"}, {0, "Footfall - Mud"},   {0, "Footfall - Rock"},  {0, "Footfall - Sand"},
    {0, "Footfall - Snow"},   {0, "Footfall - Water"}, {0, "Footfall - Wood"},  {0, "Stepped On"},
    {0, "Stepped On"},
};

// Maps a texture index to a row of footfallSurfaces, with -1 for no footfall: texture 3 gives row
// 9, water, and texture 31 gives row 10, wood.
const std::int8_t tileSurfaces[TileSurfaceCount] = {
    -1, 2, 1, 9, 7, 2,  1,  1, 2,  6,   // 0-9
    2,  6, 1, 1, 1, 1,  1,  2, 6,  5,   // 10-19
    8,  5, 5, 1, 9, 7,  4,  2, 6,  -1,  // 20-29
    3,  10, -1, 2, -1, -1, 6, 6, 6, -1, // 30-39
    6,  -1, -1, 0, 2, -1, 6, -1, 0, -1, // 40-49
    0,  2, -1, 0, 6, 2,  2,  2,         // 50-57
};

namespace footstepsound {

// Bit 0 of a map's flag word: its footfalls echo.
constexpr std::uint32_t MapEchoes = 0x1;
// How far below the walker's body a supporting item is looked for.
constexpr float SupportProbe = 5.0f;

bool isBloodSplat(int type)
{
    return type == 1322 || type == 1324 || type == 1325;
}

void play(const ItemHandle& walker, int templateId, int category)
{
    if (soundManager && templateId >= 0)
        soundManager->playItemTemplateSound(walker, templateId, category, false);
}

} // namespace footstepsound

bool loadFootstepSounds()
{
    if (!sfxCategoryFile)
        return false;
    for (FootfallSurface& row : footfallSurfaces) {
        SfxCategoryRecord record;
        // A name that isn't found ends the load at once; rows before it keep their new ids and
        // later ones are not filled.
        if (sfxCategoryFile->findByName(row.name, &record) != 0)
            return false;
        row.categoryId = record.id;
    }
    // The two templates are resolved when the archives open.
    return footstepSounds.echoTemplate >= 0 && footstepSounds.footstepsTemplate >= 0;
}

int tileSurface(int textureIndex)
{
    // The range check keeps texture indexes outside the table from reading past it; they count as
    // having no surface.
    return textureIndex >= 0 && textureIndex < TileSurfaceCount ? tileSurfaces[textureIndex] : -1;
}

int playFootstepSound(int surface, const ItemHandle& walker)
{
    Item* item = walker.get();
    if (!item)
        return -1;
    const GameMap* map = currentItemStore ? &currentItemStore->getMap() : nullptr;
    // The echo template stands in for acoustics: it is used when the sound manager has none and
    // the map's flag word has the echo bit.
    const bool echo = soundManager && !soundManager->hasAcoustics() && map && (map->flags & footstepsound::MapEchoes);
    const int templateId = echo ? footstepSounds.echoTemplate : footstepSounds.footstepsTemplate;

    // An item underfoot takes precedence over the tile, and the surface argument is then ignored.
    if (Item* support = item->probeBelow(footstepsound::SupportProbe)) {
        const int type = support->type();
        SoundTemplate own;
        SoundTemplateHeader header;
        const std::uint8_t steppedOn = footfallSurfaces[SteppedOnItem].categoryId;
        std::vector<SoundVariant> variants;
        // The item's own template is used if it loads, has a header and holds a variant for the
        // stepped-on category; otherwise the step sounds like rock.
        if (support->loadSoundTemplate(&own) && own.getHeader(&header) && own.getVariants(steppedOn, &variants) &&
            !variants.empty())
            footstepsound::play(walker, static_cast<int>(header.id), steppedOn);
        else
            footstepsound::play(walker, templateId, footfallSurfaces[FootfallRock].categoryId);
        return footstepsound::isBloodSplat(type) ? SteppedOnBlood : SteppedOnItem;
    }

    if (!map)
        return -1;
    const WorldPoint at = item->getWorldPosition();
    int texture = 0;
    int frame = 0;
    // Tiles are 128 units wide, so x = 300 lies in tile 2.
    map->getTileTexture(at.x / 128, at.y / 128, texture, frame);
    const int ground = tileSurface(texture);
    if (ground < 0)
        return -1;
    // A valid surface argument changes the sound but not the result: with surface 8 on a grass
    // tile, snow is heard and 2 is returned. It can't give sound to a tile without a surface,
    // which has already returned -1.
    const int row = surface >= 0 && surface < FootfallSurfaceCount ? surface : ground;
    footstepsound::play(walker, templateId, footfallSurfaces[row].categoryId);
    return ground;
}
