// The full-screen map: the record chosen by map, the marker drawn where the avatar stands and its
// blinking, the frozen world while it is open and the key or click that closes it.

#include <gtest/gtest.h>

#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "tools/PanelArt.h"
#include "ui/WorldMapGump.h"
#include "ui/WorldMapHost.h"
#include "tests/support/NullWorldMapHost.h"

namespace {

// Opens the full-screen map over a real gump root, with a host that answers from plain fields and
// counts what the map asks of it. A test sets the map, the avatar's place or the frame time in the
// host, then drives the map by hand through its redraw query, key and mouse handlers. Drawn pixels
// are compared with the marker bitmaps drawn alone. Bitmap source, host and story flags are
// global, so the fixture sets them up and takes them back. Closing is checked after the dispatcher
// has run.
struct TestHost : NullWorldMapHost {
    int currentMap() const override { return map; }
    int mapHeightTiles() const override { return heightTiles; }
    bool avatarPosition(int& x, int& y) const override
    {
        x = avatarX;
        y = avatarY;
        return hasAvatar;
    }
    std::uint32_t lastFrameMs() const override { return frameMs; }
    void stopAvatar() override { ++stops; }
    void setSoundsPaused(bool paused) override { soundsPaused = paused; }

    int map = 14;
    int heightTiles = 128;
    bool hasAvatar = true;
    int avatarX = 6400;
    int avatarY = 9450;
    std::uint32_t frameMs = 100;
    int stops = 0;
    bool soundsPaused = false;
};

struct WorldMap : ::testing::Test {
    WorldMap()
    {
        // At 8 bits a pixel is one byte, which the pixel comparisons rely on.
        gumps::displayBits = 8;
        const auto art = PanelArt::bitmaps();
        // The lambda keeps its own copy of the art, as the local one ends with the constructor. An
        // unknown number answers an empty bitmap.
        gumps::setBitmapSource([art](int number) {
            const auto found = art.find(number);
            return found == art.end() ? std::vector<std::uint8_t>{} : found->second;
        });
        previous = WorldMapHost::install(&host);
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
    }
    ~WorldMap() override
    {
        // The gumps go while the test host is still installed, because a closing map calls it to
        // let the sounds play again.
        dispatcher.removeAllRoots();
        WorldMapHost::install(previous);
        gumps::setBitmapSource(nullptr);
        GlobalFlags::clear();
    }
    // A press by default; modifiers of 0 make the event a release.
    static GumpEvent key(int code, std::uint32_t modifiers = GumpEvent::Press)
    {
        GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        event.modifiers = modifiers;
        return event;
    }
    bool isOpen(const Gump* gump) const { return root->children.contains(gump); }

    TestHost host;
    WorldMapHost* previous = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

TEST_F(WorldMap, TheRecordFollowsTheMapAndTheMarkerTheAvatar)
{
    EXPECT_EQ(WorldMapGump::recordForMap(14), 9);
    EXPECT_EQ(WorldMapGump::recordForMap(9), 0);
    // Record 0 is both map 9's own record and the fallback, so an answer of 0 does not tell
    // whether the map has a record.
    EXPECT_EQ(WorldMapGump::recordForMap(2), 0) << "a map without a record shows record 0";
    const WorldMapRecord& map14 = WorldMapGump::records[9];
    EXPECT_EQ(map14.bitmap, 692);
    // The rectangle spans x 5248 to 9343 and is 272 by 398 pixels on the picture. World y runs the
    // other way: 128 tiles of 128 units are 16384, so y 9450 becomes 6934. The second case gives x
    // 185 + 1152 * 272 / 4096 = 261 and y 34 + 534 * 398 / 6272 - 9 = 58, with both divisions cut
    // to whole pixels. The 9 lifts the marker by its own height, so its foot stands on the spot.
    struct Case {
        int x, y;
        bool shown;
        int mx, my;   // the marker's top-left for a marker 9 high
    } cases[] = {
        {5248, 16384 - 6400, true, 185, 34 - 9},        // the rectangle's first corner
        {6400, 9450, true, 185 + (6400 - 5248) * 272 / 4096, 34 + (6934 - 6400) * 398 / 6272 - 9},
        {9344, 9450, false, 0, 0},                       // right and bottom edges are outside
        {6155, 10125, false, 0, 0},                      // north of the rectangle
        {5247, 9450, false, 0, 0},
    };
    for (const Case& c : cases) {
        int mx = -1, my = -1;
        EXPECT_EQ(WorldMapGump::markerPlace(map14, c.x, c.y, 128, 9, mx, my), c.shown) << c.x << "," << c.y;
        if (c.shown) {
            EXPECT_EQ(mx, c.mx) << c.x << "," << c.y;
            EXPECT_EQ(my, c.my) << c.x << "," << c.y;
        }
    }
}

TEST_F(WorldMap, TheMarkerIsDrawnInItsBitmapsPixelsAndBlinksAfter500Ms)
{
    auto* map = new WorldMapGump(root, 14);
    EXPECT_EQ(map->recordIndex(), 9);
    EXPECT_EQ(map->id, 0x100000u);
    // The guard is the complement of the id: ~0x100000 is 0xFFEFFFFF.
    EXPECT_EQ(map->guard, 0xFFEFFFFFu);
    EXPECT_EQ(Gump::grabbingGump(), map) << "the world is frozen while the map is open";
    EXPECT_TRUE(gumps::exclusiveDraw);
    EXPECT_EQ(host.stops, 1);

    int mx = 0, my = 0;
    ASSERT_TRUE(WorldMapGump::markerPlace(map->record(), host.avatarX, host.avatarY, 128, 9, mx, my));
    // Draws a marker bitmap alone on a 9 by 9 canvas and answers its 81 bytes. Clearing to 7 first
    // gives pixels the sprite leaves out a fixed value.
    const auto markerPixels = [](int bitmap) {
        const std::vector<std::uint8_t> bytes = gumps::readBitmap(bitmap);
        Canvas alone;
        alone.create(9, 9, 8, nullptr, 0);
        alone.clear(7);
        alone.drawSprite(BitmapHeader::findFrame(bytes, 0), 0, 0);
        return std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(alone.pixels),
                                         static_cast<const std::uint8_t*>(alone.pixels) + 81);
    };
    // Renders afresh on each call, so a changed blink state or avatar position shows in the next
    // sample.
    const auto drawnAt = [&](int x, int y) {
        map->surface.render(*map);
        const Canvas& canvas = *map->surface.canvas();
        return static_cast<const std::uint8_t*>(canvas.pixels)[y * canvas.pitch + x];
    };
    // The marker's centre pixel is its own colour, not the picture's.
    const int centre = 4 * 9 + 4;
    EXPECT_EQ(drawnAt(mx + 4, my + 4), markerPixels(536)[centre]);
    // The two marker bitmaps must differ at the pixel sampled, or the blink could not be seen
    // there.
    EXPECT_NE(markerPixels(536)[centre], markerPixels(535)[centre]);

    host.frameMs = 100;
    // Five frames add up to exactly 500, which is not enough: the limit has to be passed, and the
    // sixth makes 600.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(map->needsRedraw(), 0) << "frame " << frame << ": 500 ms have not passed";
    EXPECT_EQ(map->needsRedraw(), 1) << "the sixth 100 ms frame passes 500 ms";
    EXPECT_EQ(map->blink(), 1);
    EXPECT_EQ(drawnAt(mx + 4, my + 4), markerPixels(535)[centre]);

    // Outside the rectangle no marker is drawn: the picture shows through.
    host.avatarY = 10125;
    // mx and my still name the old place, where the marker would be if it were drawn from a stale
    // position.
    const std::uint8_t picture = drawnAt(mx + 4, my + 4);
    EXPECT_NE(picture, markerPixels(535)[centre]);
    EXPECT_NE(picture, markerPixels(536)[centre]);

    // A key release is taken without closing; the first press closes and frees the world.
    GumpEvent release = key(' ', 0);
    EXPECT_EQ(map->onKey(&release), 1);
    EXPECT_TRUE(isOpen(map));
    GumpEvent press = key(' ');
    EXPECT_EQ(map->onKey(&press), 1);
    dispatcher.run();
    EXPECT_FALSE(isOpen(map));
    EXPECT_EQ(Gump::grabbingGump(), nullptr);
    EXPECT_FALSE(gumps::exclusiveDraw);
}

TEST_F(WorldMap, APictureWithoutPositionNeverBlinksAndAClickClosesIt)
{
    auto* map = new WorldMapGump(root, 3, 14);
    // A record map of -1 marks a picture without an avatar position. This form pauses the sounds
    // and does not stop the avatar, where the map form above stopped him once.
    EXPECT_EQ(map->record().map, -1);
    EXPECT_TRUE(host.soundsPaused);
    EXPECT_EQ(host.stops, 0);
    // Each frame alone passes the 500 ms limit, so only the missing position can keep the blink at
    // 0.
    host.frameMs = 1000;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(map->needsRedraw(), 0);
    EXPECT_EQ(map->blink(), 0);
    // A press, then a move, then a release: the move clears the press, so the map stays.
    GumpEvent down(GumpEvent::LeftDown, 100, 100, 0, nullptr, nullptr, 0);
    GumpEvent move(GumpEvent::Move, 110, 100, 0, nullptr, nullptr, 0);
    GumpEvent up(GumpEvent::LeftUp, 110, 100, 0, nullptr, nullptr, 0);
    map->onMouse(&down);
    map->onMouse(&move);
    EXPECT_EQ(map->onMouse(&up), 1);
    EXPECT_TRUE(isOpen(map));
    // Press and release with no move between them are a click, and that closes the picture.
    map->onMouse(&down);
    map->onMouse(&up);
    dispatcher.run();
    EXPECT_FALSE(isOpen(map));
    EXPECT_FALSE(host.soundsPaused);
}

TEST_F(WorldMap, TheMapKeyOpensTheMapOnlyOnceTheStoryAllowsIt)
{
    GumpEvent press = key('M');
    // Counts the open maps among the root's children, so that a second one would be noticed as
    // well as a missing one.
    const auto maps = [&] {
        int n = 0;
        for (Gump* child = root->children.first(); child; child = GumpList::after(child))
            n += child->kind() == WorldMapGump::Kind;
        return n;
    };
    openWorldMap(&press);
    EXPECT_EQ(maps(), 0) << "story flag 78 is clear";
    GlobalFlags::set(78, 1);
    // A repeat carries the Press bit too, so testing for Press alone would let it through.
    GumpEvent repeat = key('M', GumpEvent::Press | GumpEvent::Repeat);
    openWorldMap(&repeat);
    EXPECT_EQ(maps(), 0) << "an auto-repeat opens nothing";
    // The flag is taken off again right after the call and before the check: npcTable is global,
    // and the last call needs a living avatar.
    npcTable[0].flags |= NPCRecord::flagDead;
    openWorldMap(&press);
    npcTable[0].flags &= ~NPCRecord::flagDead;
    EXPECT_EQ(maps(), 0) << "a dead avatar has no map";
    openWorldMap(&press);
    EXPECT_EQ(maps(), 1);
}

} // namespace
