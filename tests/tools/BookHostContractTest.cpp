// What a journal book relies on of its host, checked on the game's host in a running game and on
// the tests' stand-in: the vitals, gold, day and map are the game's; the view state, field of view
// and pointer are answered back as set; saving waits for the lock and a save reads back under its
// label from the save folder.

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "npc/NPCRecord.h"
#include "shell/GameBookHost.h"
#include "shell/SaveGameManager.h"
#include "tests/support/Contract.h"
#include "tests/support/NullBookHost.h"
#include "tests/tools/ContractGame.h"
#include "ui/BookHost.h"

namespace bookhostcontract {

using contract::Promise;

const Promise<BookHost> promises[] = {
    {"TheVitalsAreTheAvatars", "it stands for a game without an avatar: its vitals are no one's",
     [](BookHost& host) {
         // One copy of the vitals is taken and compared field by field with the ContractStart
         // constants.
         const Vitals v = host.vitals();
         EXPECT_EQ(v.strength, ContractStart::strength);
         EXPECT_EQ(v.dexterity, ContractStart::dexterity);
         EXPECT_EQ(v.intelligence, ContractStart::intelligence);
         EXPECT_EQ(v.hitPoints, ContractStart::hitPoints);
         EXPECT_EQ(v.maxHitPoints, ContractStart::maxHitPoints);
         EXPECT_EQ(v.mana, ContractStart::mana);
         EXPECT_EQ(v.gold, ContractStart::gold);
         EXPECT_EQ(v.arrows, ContractStart::arrows);
         // The bound comes from the host's skills, so ContractStart::skills needs at least as many
         // entries.
         for (std::size_t n = 0; n < v.skills.size(); ++n)
             EXPECT_EQ(v.skills[n], ContractStart::skills[n]) << "skill " << n;
         // The circle has no start constant: it is compared with what the avatar's record, number
         // 0, works out at that moment.
         EXPECT_EQ(v.circle, getNpcRecord(0)->highestSpellCircle());
     }},
    {"TheGoldIsTheAvatars", "it stands for a game without an avatar",
     [](BookHost& host) { EXPECT_EQ(host.avatarGold(), ContractStart::gold); }},
    {"TheDayAndMapAreTheGames", "it stands for a game without a clock or a map",
     [](BookHost& host) {
         EXPECT_EQ(host.gameDay(), ContractStart::day);
         EXPECT_EQ(host.currentMap(), ContractStart::map);
     }},
    {"TheViewStateIsAnsweredBackAsSet", nullptr,
     [](BookHost& host) {
         // Both modes are set in turn, so a setter that does nothing fails for one of them
         // whatever mode the host began in.
         for (int mode : {0, 1}) {
             host.setViewMode(mode);
             EXPECT_EQ(host.viewMode(), mode);
         }
         // This covers the change in both directions and ends with the control and the pointer on.
         for (bool on : {true, false, true}) {
             host.setAvatarControlEnabled(on);
             EXPECT_EQ(host.avatarControlEnabled(), on);
             host.showPointer(on);
             EXPECT_EQ(host.pointerShown(), on);
         }
         // Setting the scripted flag answers the one it replaced.
         const bool first = host.setViewScripted(true);
         EXPECT_TRUE(host.setViewScripted(false));
         // Puts back the flag found at the start. Beginning at false, the three calls answer
         // false, true, false and leave it false.
         EXPECT_FALSE(host.setViewScripted(first));
     }},
    {"TheFieldOfViewIsAnsweredBackAsSet", nullptr,
     [](BookHost& host) {
         // With two different angles, a host that answers a constant fails at least one.
         for (float degrees : {75.0f, 50.0f}) {
             host.setFieldOfView(degrees);
             EXPECT_NEAR(host.fieldOfView(), degrees, 0.01f);
         }
     }},
    {"QuittingShowsThePointer", nullptr,
     [](BookHost& host) {
         // Hidden first, so that a pointer shown afterwards is the work of quitGame.
         host.showPointer(false);
         host.quitGame();
         EXPECT_TRUE(host.pointerShown());
     }},
    {"SavingWaitsWhileItIsLocked", "it stands for a game that cannot be saved",
     [](BookHost& host) {
         EXPECT_TRUE(host.canSave());
         // The lock is taken on the save manager, not through the host, so canSave has to follow
         // the manager's state. EXPECT lets a failed check go on to the unlock.
         SaveGameManager::lockSaving();
         EXPECT_FALSE(host.canSave());
         SaveGameManager::unlockSaving();
         EXPECT_TRUE(host.canSave());
     }},
    {"ASaveIsFoundInTheSaveFolderUnderItsLabelAfterTheFramesSaveStep", "it keeps no saves",
     [](BookHost& host) {
         // Slot 4 must have no file beforehand, or the first check fails; save itself may only
         // leave a request.
         host.save(4, "by the hollow");
         EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(host.saveFolder()) / "q7game4.sav"))
             << "saved before the frame's save step";
         // Carries out the waiting request here, without a frame having to pass.
         SaveGameManager::serveRequests();
         EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(host.saveFolder()) / "q7game4.sav"))
             << host.saveFolder();
         std::string label;
         EXPECT_TRUE(host.readSaveLabel(4, label));
         EXPECT_EQ(label, "by the hollow");
     }},
    {"ASlotNeverSavedHasNoLabelOrPicture", nullptr,
     [](BookHost& host) {
         // Slot 9 must stay unused by the other checks; the save above goes to slot 4.
         std::string label = "unchanged";
         EXPECT_FALSE(host.readSaveLabel(9, label));
         EXPECT_TRUE(host.saveThumbnail(9).empty());
     }},
    testsupport::unknownSoundsAreMinusOne<BookHost>(),
};

CONTRACT_SUITE(BookHostContract, BookHost, promises, GameBookHost, NullBookHost);

} // namespace bookhostcontract
