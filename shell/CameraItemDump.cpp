/*
 * Walks the world view's camera draw list, turns its items into plain records and prints them as a
 * text report. Collecting and writing are separate steps: the writer needs just records, a terrain
 * count and an open file, and does not touch the game. An entry that is not drawn carries its mark
 * inside the type number, which steers sorting, counting and the banner.
 */
#include "shell/CameraItemDump.h"

#include <algorithm>
#include <string>

#include "core/CrashBox.h"
#include "core/GameState.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "world/Item.h"

namespace {

constexpr int notDrawnMark = 0x8000;
constexpr unsigned notDrawnFlags = 0x200c;

} // namespace

void writeCameraItemReport(std::FILE* file, std::vector<CameraItemRecord> records, int terrainCount)
{
    // The mark adds 0x8000 to the type, so entries not drawn sort behind the drawn ones while
    // plain types stay below 0x8000. One banner can then split the list.
    std::stable_sort(records.begin(), records.end(),
                     [](const CameraItemRecord& a, const CameraItemRecord& b) { return a.type < b.type; });
    const auto culled = std::count_if(records.begin(), records.end(),
                                      [](const CameraItemRecord& r) { return (r.type & notDrawnMark) != 0; });
    std::fprintf(file, "%d terrain items\n", terrainCount);
    std::fprintf(file, "%d normal items\n", static_cast<int>(records.size() - static_cast<std::size_t>(culled)));
    std::fprintf(file, "%d culled items\n", static_cast<int>(culled));

    const std::string carets(47, '^');
    bool bannerWritten = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CameraItemRecord& r = records[i];
        if ((r.type & notDrawnMark) && !bannerWritten) {
            std::fprintf(file, "%s\n%s\nITEMS IN CAMERA DRAW LIST THAT AREN'T DRAWN\n", carets.c_str(), carets.c_str());
            bannerWritten = true;
        }
        bool repeated = false;
        // The compared type includes the mark, so a drawn and an undrawn item at one spot are not
        // repeats of each other.
        for (std::size_t j = 0; j < i && !repeated; ++j) {
            const CameraItemRecord& e = records[j];
            repeated = e.type == r.type && e.x == r.x && e.y == r.y && e.z == r.z;
        }
        char name[TypeNameSize];
        formatTypeName(r.type & ~notDrawnMark, name);
        std::fprintf(file, "%s (%d,%d,%d)%s\n", name, r.x, r.y, r.z, repeated ? "!!!!!!!" : "");
    }
}

int dumpCameraItems(const void*)
{
    if (!gameApp || !gameApp->worldView)
        return 0;
    std::vector<CameraItemRecord> records;
    int terrain = 0;
    for (const DList* node = gameApp->worldView->cameraDrawList().head(); node; node = node->next()) {
        const auto* element = static_cast<const Element*>(node);
        const Item* item = element->item;
        if (!item) {
            ++terrain;
            continue;
        }
        // The element stands at its item's world position.
        const Vector3& at = element->getPosition();
        // The casts drop the fraction: items at x 10.2 and 10.9 both become 10 and can be reported
        // as repeated.
        CameraItemRecord record{item->type(), static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.z)};
        if (element->flags & notDrawnFlags)
            record.type += notDrawnMark;
        records.push_back(record);
    }
    const std::string path = dataFolder + "/camitems.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        logMessage("Unable to create %s\n", path.c_str());
        return 1;
    }
    writeCameraItemReport(file, std::move(records), terrain);
    std::fclose(file);
    return 1;
}
