// What the world map relies on of its host, checked on the game's host in a running game and on the
// tests' stand-in: the current map and its height, where the avatar stands, the game's pointer, a
// teleport that lands the avatar where it was sent, and data never written in the game.

#include <cmath>

#include <gtest/gtest.h>

#include "shell/GameApp.h"
#include "shell/GameWorldMapHost.h"
#include "tests/support/Contract.h"
#include "tests/support/NullWorldMapHost.h"
#include "tests/tools/ContractGame.h"
#include "ui/WorldMapHost.h"
#include "world/GameMap.h"

namespace worldmaphostcontract {

using contract::Promise;

// The avatar rests within this many units of where it was put.
constexpr int Near = 48;

void expectAvatarNear(WorldMapHost& host, int x, int y)
{
    int atX = 0, atY = 0;
    ASSERT_TRUE(host.avatarPosition(atX, atY));
    EXPECT_LE(std::abs(atX - x), Near) << atX;
    EXPECT_LE(std::abs(atY - y), Near) << atY;
}

const Promise<WorldMapHost> promises[] = {
    {"TheCurrentMapIsTheGamesAndTheAvatarStandsOnIt", "it stands for a game without a map or an avatar",
     [](WorldMapHost& host) {
         EXPECT_EQ(host.currentMap(), ContractStart::map);
         expectAvatarNear(host, ContractStart::x, ContractStart::y);
         EXPECT_LT(ContractStart::y, host.mapHeightTiles() * 128);
     }},
    {"OnlyAMapHasHeightAndAnAvatar", nullptr,
     [](WorldMapHost& host) {
         int x = 0, y = 0;
         if (host.currentMap() < 0) {
             EXPECT_EQ(host.mapHeightTiles(), 0);
             EXPECT_FALSE(host.avatarPosition(x, y));
         } else {
             EXPECT_GT(host.mapHeightTiles(), 0);
         }
     }},
    {"ThePointerIsTheGames", "it stands for a game without a pointer",
     [](WorldMapHost& host) {
         EXPECT_NE(host.pointer(), nullptr);
         EXPECT_EQ(host.pointer(), gameApp->pointer);
     }},
    {"ATeleportLandsTheAvatarWhereItWasSent", "it stands for a game without maps to go to",
     [](WorldMapHost& host) {
         const struct {
             int map, x, y;
         } places[] = {{ContractStart::map, 6500, 9900}, {9, 1024, 1024}};
         for (const auto& p : places) {
             SCOPED_TRACE(p.map);
             host.teleport(p.map, p.x, p.y);
             EXPECT_EQ(host.currentMap(), p.map);
             expectAvatarNear(host, p.x, p.y);
         }
     }},
    {"DataIsNeverWrittenInTheGame", nullptr, [](WorldMapHost& host) { EXPECT_FALSE(host.canWriteData()); }},
};

CONTRACT_SUITE(WorldMapHostContract, WorldMapHost, promises, GameWorldMapHost, NullWorldMapHost);

} // namespace worldmaphostcontract
