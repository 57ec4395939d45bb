/*
 * Shows a map picture full screen and takes over input, drawing and the pointer until it closes.
 * The public constructors delegate to the private one, which loads the pictures and grabs input;
 * the destructor gives drawing, pointer and sounds back. needsRedraw() drives the blink, draw()
 * turns the avatar's world position into a picture position, and onMouse() and onKey() close the
 * gump or, once G has armed it, turn a click into a teleport. Both conversions use the records row
 * picked at construction.
 */
#include "ui/WorldMapGump.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "scene/MousePointer.h"
#include "talk/GlobalFlags.h"
#include "ui/WorldMapHost.h"

namespace worldmapgump {

constexpr int KeyG = 71;
constexpr int MapUnlockedFlag = 78;
constexpr std::uint32_t Presses = GumpEvent::LeftDown | GumpEvent::RightDown;
constexpr std::uint32_t Releases = GumpEvent::LeftUp | GumpEvent::RightUp;

// Returns a copy of frame 0, because the bytes it is found in are gone once this returns.
std::vector<std::uint8_t> frameOf(int bitmap)
{
    const std::vector<std::uint8_t> bytes = gumps::readBitmap(bitmap);
    const auto frame = BitmapHeader::findFrame(bytes, 0);
    return std::vector<std::uint8_t>(frame.begin(), frame.end());
}

int frameHeight(const std::vector<std::uint8_t>& frame)
{
    BitmapFrameHeader header;
    return header.read(frame) ? header.height : 0;
}

} // namespace worldmapgump

// Row numbers matter: the constructor for a given picture takes one as its index, and
// recordForMap() answers the first match, so map 9 gives row 0 and not row 8 or rows 10 to 17. The
// last row ends that search and is not counted in RecordCount.
const std::array<WorldMapRecord, WorldMapGump::RecordCount + 1> WorldMapGump::records = {{
    {9, 23168, 38272, 99840, 119168, 534, 108, 28, 531, 451},
    {-1, 0, 0, 0, 0, 649, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 650, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 651, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 653, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 657, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 661, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 671, 0, 0, 0, 0},
    {9, 57600, 60160, 73856, 75520, 687, 67, 40, 577, 422},
    {14, 5248, 6400, 9344, 12672, 692, 185, 34, 457, 432},
    {9, 44160, 79616, 53248, 86400, 690, 54, 29, 586, 411},
    {9, 43392, 44672, 57216, 55680, 695, 61, 39, 580, 441},
    {9, 84992, 51968, 93056, 58368, 689, 64, 38, 576, 437},
    {9, 87936, 73472, 96384, 80256, 691, 54, 45, 580, 440},
    {9, 60032, 92160, 74880, 103424, 688, 57, 46, 580, 438},
    {9, 29056, 102784, 43648, 113920, 694, 55, 49, 564, 437},
    {9, 42240, 92544, 58624, 105344, 693, 41, 25, 582, 446},
    {9, 23168, 38272, 99840, 119168, 534, 108, 28, 531, 451},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

int WorldMapGump::recordForMap(int map)
{
    for (int i = 0; records[i].map != 0; ++i)
        if (records[i].map == map)
            return i;
    // An unlisted map gets the picture of row 0; draw() then leaves the marker out, because that
    // row's map differs from currentMap_.
    return 0;
}

WorldMapGump::WorldMapGump(Gump* parentGump, int currentMap) : WorldMapGump(parentGump, recordForMap(currentMap), currentMap, true)
{
    WorldMapHost::current().stopAvatar();
}

WorldMapGump::WorldMapGump(Gump* parentGump, int recordIndex, int currentMap)
    : WorldMapGump(parentGump, recordIndex >= 0 && recordIndex < RecordCount ? recordIndex : 0, currentMap, false)
{
    // True for rows 1 to 7, which have no world rectangle; draw() and needsRedraw() then skip the
    // marker and its blinking.
    noMarker_ = record().map == -1;
    WorldMapHost::current().setSoundsPaused(true);
}

WorldMapGump::WorldMapGump(Gump* parentGump, int recordIndex, int currentMap, bool teleportAllowed)
    : Gump(GumpId(GumpId::make(Kind, 0), 0xFFEFFFFFu, 0), parentGump, AllButIdle), teleportAllowed_(teleportAllowed),
      recordIndex_(recordIndex), currentMap_(currentMap)
{
    rect = Rect{0, 0, 640, 480};
    setKeys({-1});
    markers_[0] = worldmapgump::frameOf(MarkerBitmaps[0]);
    markers_[1] = worldmapgump::frameOf(MarkerBitmaps[1]);
    picture_ = worldmapgump::frameOf(record().bitmap);
    grabInput();
    if (MousePointer* pointer = WorldMapHost::current().pointer()) {
        // Saved before hiding, so the destructor restores the earlier state even if G has shown
        // the pointer in between.
        pointerWasShown_ = pointer->visible;
        pointer->visible = false;
    }
    gumps::exclusiveDraw = true;
    logMessage("map: open %d\n", recordIndex_);
}

WorldMapGump::~WorldMapGump()
{
    gumps::exclusiveDraw = false;
    WorldMapHost& host = WorldMapHost::current();
    if (MousePointer* pointer = host.pointer())
        pointer->visible = pointerWasShown_;
    host.setSoundsPaused(false);
    logMessage("map: closed\n");
}

bool WorldMapGump::markerPlace(const WorldMapRecord& r, int x, int y, int mapHeightTiles, int markerHeight, int& outX,
                               int& outY)
{
    // The record counts y from the far edge: with 128 tiles that edge lies at 16384, so y 6848
    // becomes 9536.
    const std::int64_t flippedY = static_cast<std::int64_t>(mapHeightTiles) * 128 - y;
    // Lower bounds are inside, upper bounds outside. Rows with an empty rectangle fail here, which
    // keeps the code below from dividing by zero.
    if (x < r.x0 || x >= r.x1 || flippedY < r.y0 || flippedY >= r.y1)
        return false;
    // Scales linearly from world to picture, multiplying before dividing to keep the fraction. In
    // row 9, x 7296 is 2048 of 4096 units in, so it lands 136 of 272 pixels in, at 321.
    outX = r.px0 + static_cast<int>(static_cast<std::int64_t>(x - r.x0) * (r.px1 - r.px0) / (r.x1 - r.x0));
    // Subtracting the height puts the marker's bottom edge at the point: 9536 is half way down row
    // 9, at 34 + 199 = 233, so a 20 pixel marker starts at 213.
    outY = r.py0 + static_cast<int>((flippedY - r.y0) * (r.py1 - r.py0) / (r.y1 - r.y0)) - markerHeight;
    return true;
}

// Scales over a fixed picture area of 540 by 413 pixels from (50, 33), the same for each record.
// In row 9, cx 320 gives 5248 + 270 * 4096 / 540 = 7296; with 128 tiles, cy 33 gives 16384 - 6400
// = 9984. Clicks outside that area are not clamped and give points outside the rectangle.
void WorldMapGump::clickedPoint(const WorldMapRecord& r, int cx, int cy, int mapHeightTiles, int& outX, int& outY)
{
    outX = r.x0 + static_cast<int>(static_cast<std::int64_t>(cx - 50) * (r.x1 - r.x0) / 540);
    outY = mapHeightTiles * 128 - (r.y0 + static_cast<int>(static_cast<std::int64_t>(cy - 33) * (r.y1 - r.y0) / 413));
}

void WorldMapGump::draw(const Rect*, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (!canvas)
        return;
    if (!picture_.empty())
        canvas->drawSprite(picture_, x, y);
    WorldMapHost& host = WorldMapHost::current();
    int wx = 0, wy = 0;
    if (!noMarker_ && record().map == currentMap_ && host.avatarPosition(wx, wy)) {
        const std::vector<std::uint8_t>& marker = markers_[blink_];
        int mx = 0, my = 0;
        if (markerPlace(record(), wx, wy, host.mapHeightTiles(), worldmapgump::frameHeight(marker), mx, my)) {
            if (!marker.empty())
                canvas->drawSprite(marker, x + mx, y + my);
            logMessage("map: marker %d at %d %d\n", MarkerBitmaps[blink_], mx, my);
        }
    }
    // Drawn last so that the pointer lies over the picture and the marker.
    if (MousePointer* pointer = host.pointer(); pointer && pointer->visible)
        pointer->draw(*canvas);
}

int WorldMapGump::needsRedraw()
{
    WorldMapHost& host = WorldMapHost::current();
    // Comes ahead of the early returns, so a picture without a marker keeps the sound going too.
    host.updateSound();
    if (noMarker_)
        return 0;
    blinkTimer_ += host.lastFrameMs();
    // With 16 ms frames the marker flips at the 32nd, when the sum reaches 512. Until then a
    // visible pointer asks for a redraw on each call, so that it can follow the mouse.
    if (blinkTimer_ <= BlinkMs) {
        const MousePointer* pointer = host.pointer();
        return pointer && pointer->visible ? 1 : 0;
    }
    blinkTimer_ = 0;
    blink_ ^= 1;
    return 1;
}

int WorldMapGump::onMouse(GumpEvent* event)
{
    WorldMapHost& host = WorldMapHost::current();
    if (event->type & worldmapgump::Presses) {
        pressed_ = true;
    } else if (event->type == GumpEvent::Move) {
        // A move between press and release cancels the click, so a drag does not close the map.
        pressed_ = false;
        if (MousePointer* pointer = host.pointer(); pointer && pointer->visible)
            pointer->onMouseMove(event->x, event->y);
    } else if (event->type & worldmapgump::Releases) {
        if (teleportArmed_) {
            int wx = 0, wy = 0;
            clickedPoint(record(), event->x, event->y, host.mapHeightTiles(), wx, wy);
            host.teleport(record().map, wx, wy);
        }
        if (pressed_)
            close();
    }
    return 1;
}

int WorldMapGump::onKey(GumpEvent* event)
{
    // Key releases are swallowed, so letting go of the key that opened the map does not close it.
    if (!(event->modifiers & GumpEvent::Press))
        return 1;
    WorldMapHost& host = WorldMapHost::current();
    // Where teleport is not allowed, G falls through and closes the map like other keys.
    if (teleportAllowed_ && (event->key & 0xFF) == worldmapgump::KeyG && host.canWriteData()) {
        teleportArmed_ = true;
        if (MousePointer* pointer = host.pointer())
            pointer->visible = true;
        return 1;
    }
    close();
    return 1;
}

int openWorldMap(const void* event)
{
    const auto* key = static_cast<const GumpEvent*>(event);
    // Repeats are refused, so a held key does not open the map again after it closes.
    if (!key || !(key->modifiers & GumpEvent::Press) || (key->modifiers & GumpEvent::Repeat))
        return 0;
    WorldMapHost& host = WorldMapHost::current();
    int x = 0, y = 0;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top || !host.avatarPosition(x, y) || (npcTable[0].flags & NPCRecord::flagDead) || !GlobalFlags::get(worldmapgump::MapUnlockedFlag))
        return 0;
    new WorldMapGump(top, host.currentMap());
    return 0;
}
