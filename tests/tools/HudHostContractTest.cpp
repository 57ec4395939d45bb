// What the heads-up elements and the bar rely on of their host, checked on the game's host in a
// running game and on the tests' stand-in: the vitals and gold are the avatar's, alive answers
// its hit points, weapon and armour stay within their best, an item taken is in the avatar's
// inventory, the backpack window opens and closes, a note shows as a small page.

#include <gtest/gtest.h>

#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/GameHudHost.h"
#include "shell/GameViewGump.h"
#include "tests/support/Contract.h"
#include "tests/support/NullHudHost.h"
#include "tests/tools/ContractGame.h"
#include "ui/ContainerGump.h"
#include "ui/HudHost.h"
#include "ui/JournalBook.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace hudhostcontract {

using contract::Promise;

constexpr int Loaf = 2063;
constexpr int PedlarsList = 623;

const Promise<HudHost> promises[] = {
    {"TheVitalsAreTheAvatars", "it stands for a game without an avatar: its vitals are no one's",
     [](HudHost& host) {
         const HudVitals v = host.vitals();
         const NPCRecord& avatar = *getNpcRecord(0);
         EXPECT_EQ(v.hitPoints, ContractStart::hitPoints);
         EXPECT_EQ(v.maxHitPoints, ContractStart::maxHitPoints);
         EXPECT_EQ(v.mana, ContractStart::mana);
         EXPECT_EQ(v.maxMana, ContractStart::maxMana);
         EXPECT_EQ(v.breath, avatar.air);
         EXPECT_EQ(v.maxBreath, avatar.maxAir);
         EXPECT_EQ(v.poison, 0);
         EXPECT_FALSE(v.venom);
     }},
    {"AliveAnswersTheHitPoints", nullptr,
     [](HudHost& host) { EXPECT_EQ(host.avatarAlive(), host.vitals().hitPoints != 0); }},
    {"TheGoldIsTheAvatars", "it stands for a game without an avatar",
     [](HudHost& host) { EXPECT_EQ(host.avatarGold(), ContractStart::gold); }},
    {"WeaponAndArmourStayWithinTheirBest", nullptr,
     [](HudHost& host) {
         float value = -1.0f;
         std::uint32_t flags = 0xFFFFFFFFu;
         host.wieldedWeapon(value, flags);
         // Without a weapon wielded: nothing.
         EXPECT_EQ(value, 0.0f);
         EXPECT_EQ(flags, 0u);
         EXPECT_GE(host.bestWeaponValue(), value);
         EXPECT_GE(host.armourRating(), 0);
         EXPECT_LE(host.armourRating(), host.bestArmourRating());
     }},
    {"AnItemTakenIsInTheAvatarsInventory", "it stands for a game without an avatar to take items",
     [](HudHost& host) {
         Item* avatar = gameApp->getAvatar();
         ItemHandle loaf = createItemOfType(Loaf, avatar->getWorldPosition(), 0);
         ASSERT_TRUE(Item::isLive(loaf.get()));
         EXPECT_TRUE(host.canTake(loaf.get()));
         EXPECT_TRUE(host.take(loaf.get()));
         EXPECT_EQ(loaf.get()->getContainer(), avatar);
     }},
    {"NothingIsTakenOfNoItem", nullptr,
     [](HudHost& host) {
         EXPECT_FALSE(host.canTake(nullptr));
         EXPECT_FALSE(host.take(nullptr));
     }},
    {"TheBackpackWindowOpensAndCloses", "it stands for a game without a backpack window",
     [](HudHost& host) {
         ASSERT_EQ(findBackpackGump(gameViewGump()), nullptr);
         host.toggleBackpackWindow();
         EXPECT_NE(findBackpackGump(gameViewGump()), nullptr);
         host.toggleBackpackWindow();
         EXPECT_EQ(findBackpackGump(gameViewGump()), nullptr);
     }},
    {"ANoteShowsAsASmallPage", "it stands for a game that shows no books",
     [](HudHost& host) {
         host.openSmallPage(PedlarsList);
         ASSERT_NE(currentBook, nullptr);
         EXPECT_EQ(currentBook->mode, JournalBook::SmallPageMode);
         EXPECT_EQ(currentBook->bookKind, PedlarsList + 1);
     }},
    testsupport::unknownSoundsAreMinusOne<HudHost>(),
};

CONTRACT_SUITE(HudHostContract, HudHost, promises, GameHudHost, NullHudHost);

} // namespace hudhostcontract
