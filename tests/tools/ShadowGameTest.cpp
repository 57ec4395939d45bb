// Characters cast shadows in the game on the sample world: a screenshot shows dark pixels on the
// ground under the player character's feet, standing, and under the smith, who has walked away from
// where he stood: there and not where he started. Every character keeps exactly one shadow item
// across a save and load and a trip to another map and back, and none is left without its
// character.

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"
#include "shell/SaveGameManager.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace shadowgame {

class ShadowGame : public SampleGame {};

// The screen point of a world point; false when it lies behind the eye or off the picture.
bool onScreen(WorldView& view, const Picture& picture, const Vector3& point, int& x, int& y)
{
    const Vector3 p = view.projectPoint(point);
    x = static_cast<int>(std::lround(p.x));
    y = static_cast<int>(std::lround(p.z));
    return p.y > 0.0f && x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Brightness (the sum of the channels) of the ground around a character's feet: the points of a
// ring of the radius on the side of the feet toward the eye, where the body cannot hide the ground.
std::vector<int> ringBrightness(WorldView& view, const Picture& picture, const Vector3& feet, const Vector3& eye,
                                float radius)
{
    std::vector<int> sums;
    for (int step = 0; step < 32; ++step) {
        const float angle = static_cast<float>(step) * 6.2831853f / 32.0f;
        const Vector3 offset(std::cos(angle) * radius, std::sin(angle) * radius, 2.0f);
        if (offset.x * (eye.x - feet.x) + offset.y * (eye.y - feet.y) <= 0.0f)
            continue;
        int x = 0, y = 0;
        if (!onScreen(view, picture, feet + offset, x, y))
            continue;
        const auto c = picture.at(x, y);
        sums.push_back(c[0] + c[1] + c[2]);
    }
    return sums;
}

// How many ring points under the feet are darker than 60% of the mean of the ground further out. A
// walker's shadow may be drawn a frame's step away from where its item was read, so a third of
// them dark is enough; bare ground under a standing character's shoes gives well under that.
struct Darkness {
    int dark = 0;
    int points = 0;
    double groundMean = 0.0;
};

Darkness darknessUnder(WorldView& view, const Picture& picture, const Vector3& feet, const Vector3& eye)
{
    Darkness result;
    const std::vector<int> ground = ringBrightness(view, picture, feet, eye, 70.0f);
    for (const int sum : ground)
        result.groundMean += sum;
    if (!ground.empty())
        result.groundMean /= static_cast<double>(ground.size());
    for (const float radius : {12.0f, 16.0f, 20.0f})
        for (const int sum : ringBrightness(view, picture, feet, eye, radius)) {
            ++result.points;
            result.dark += sum < 0.6 * result.groundMean ? 1 : 0;
        }
    return result;
}

TEST_F(ShadowGame, DarkPixelsLieUnderThePlayerCharacterAndUnderAWalkingNpc)
{
    constexpr int smith = 191;
    constexpr float walkDistance = 160.0f;
    // The view looks north over the player character's start and the smith's place at 8:00.
    useScript("0 view 6330 10020 0 -40\n");
    const Vector3 goal(6200.0f, 10300.0f, 0.0f);
    Vector3 avatarFeet, npcFeet, npcStart;
    int walkedAt = 0;
    bool shot = false, read = false;
    Darkness underAvatar, underNpc, whereNpcStood;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* own = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        Item* item = npcData ? npcData->liveItem(smith) : nullptr;
        QOMovementCon* con = item ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
        if (!own || !con || (!walkedAt && !own->isIdle()))
            return frame < 600;
        if (npcStart == Vector3())
            npcStart = Vector3::fromPosition(item->getWorldPosition());
        // The smith walks west, toward the player character.
        if (!walkedAt) {
            if ((Vector3::fromPosition(item->getWorldPosition()) - npcStart).lengthXY() < walkDistance) {
                if (con->isIdle())
                    con->moveTo(Vector3(goal.x, goal.y, npcStart.z), -1, 0, false);
                return frame < 2000;
            }
            // Where both stand in the frame drawn next, which the next frame's screenshot shows
            // with the camera of then.
            walkedAt = frame;
            avatarFeet = Vector3::fromPosition(avatar->getWorldPosition());
            npcFeet = Vector3::fromPosition(item->getWorldPosition());
            return true;
        }
        shot = gameApp->worldView->takeScreenshot();
        Picture picture;
        read = shot && picture.read(game_.file("q7-0.tga"));
        if (read) {
            WorldView& view = *gameApp->worldView;
            const Vector3 eye = view.eye();
            underAvatar = darknessUnder(view, picture, avatarFeet, eye);
            underNpc = darknessUnder(view, picture, npcFeet, eye);
            whereNpcStood = darknessUnder(view, picture, npcStart, eye);
        }
        return false;
    }, 2400);
    ASSERT_TRUE(walkedAt) << "the smith did not walk " << walkDistance << " units";
    ASSERT_TRUE(shot) << "no screenshot was taken";
    ASSERT_TRUE(read) << "the screenshot could not be read";
    for (const auto& [what, darkness] : {std::pair{"the player character", underAvatar}, std::pair{"the smith", underNpc}}) {
        ASSERT_GE(darkness.points, 8) << what << " stands off the picture";
        EXPECT_GE(darkness.dark * 3, darkness.points)
            << darkness.dark << " of " << darkness.points << " points under " << what
            << "'s feet are dark, against ground of brightness " << darkness.groundMean;
    }
    EXPECT_LE(whereNpcStood.dark * 4, whereNpcStood.points)
        << "the smith's shadow stayed where he started: " << whereNpcStood.dark << " of " << whereNpcStood.points;
}

constexpr int shadowType = 4981;

// What is wrong with the shadows of the current map: a character's controller without a live
// shadow item of its own, a shadow item no controller holds or that two hold. Empty when all is
// well; shadows counts the shadow items of the map.
std::string shadowFaults(int& shadows)
{
    const int map = gameApp->currentMap->number;
    std::map<const Item*, int> holders;
    ItemSearch cursor;
    shadows = 0;
    for (Item* item = cursor.startAllInMap(map, 0); item; item = cursor.nextAny())
        if (item->type() == shadowType) {
            holders[item] = 0;
            ++shadows;
        }
    std::ostringstream faults;
    for (Process* p = firstProcess(-1); p; p = nextProcess()) {
        auto* con = dynamic_cast<QOMovementCon*>(p);
        Item* character = con ? con->getItemRef().get() : nullptr;
        if (!character || (con->abilities() & QOMovementCon::NoShadow))
            continue;
        const Item* shadow = con->shadowItem().get();
        if (!shadow || !holders.count(shadow))
            faults << "type " << character->type() << " has no shadow in the map; ";
        else
            ++holders[shadow];
    }
    for (const auto& [shadow, count] : holders)
        if (count != 1)
            faults << "a shadow at " << shadow->getWorldPosition().x << "," << shadow->getWorldPosition().y
                   << " is held by " << count << " characters; ";
    return faults.str();
}

TEST_F(ShadowGame, EveryCharacterKeepsOneShadowAcrossSaveLoadAndAMapRoundTripAndLosesItWithTheCharacter)
{
    constexpr int smith = 191;
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    std::map<int, Vector3> arrivals;
    for (const SampleWorld::Map& map : world.maps)
        for (const SampleWorld::PlacedItem& item : map.items)
            if (item.type == 1134 && (item.tag == 7001 || item.tag == 7003))
                arrivals[map.number] = Vector3::fromInts(item.x, item.y, item.z);
    ASSERT_EQ(arrivals.size(), 2u) << "the arrival markers of the lake shore and the hollow";
    enum Stage { Start, Saving, Loading, Away, Back, Removed, Done };
    const char* names[] = {"at the start", "after saving", "after loading", "on the other map", "back again",
                           "with the smith gone"};
    int stage = Start, settledAt = -1, shadowsAtStart = -1;
    std::vector<std::string> faults(Done);
    std::vector<int> counts(Done, -1);
    ItemHandle removed;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* own = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!own || !own->isIdle() || SaveGameManager::loadPending || SaveGameManager::quickSavePending ||
            gameApp->inMapChange)
            return frame < 3000;
        // A few frames on the new state, so that controllers that come back have run.
        if (settledAt < 0)
            settledAt = frame;
        if (frame - settledAt < 10)
            return true;
        settledAt = -1;
        faults[stage] = shadowFaults(counts[stage]);
        switch (stage++) {
        case Start:
            shadowsAtStart = counts[Start];
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        case Saving:
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        case Loading:
            gameApp->changeMap(1, nullptr, false, &arrivals[1], nullptr, false);
            return true;
        case Away:
            gameApp->changeMap(14, nullptr, false, &arrivals[14], nullptr, false);
            return true;
        case Back:
            removed = ItemHandle(npcData->liveItem(smith));
            removed.destroy();
            return true;
        default:
            return false;
        }
    }, 4000);
    ASSERT_EQ(stage, Done) << "stopped " << names[std::min(stage, Done - 1)];
    EXPECT_GT(shadowsAtStart, 1) << "the player character and the people of the hollow have shadows";
    for (int s = Start; s < Done; ++s)
        EXPECT_EQ(faults[s], "") << names[s];
    EXPECT_EQ(counts[Loading], shadowsAtStart) << "shadow items in the map after loading";
    EXPECT_EQ(counts[Removed], counts[Back] - 1) << "the smith's shadow outlived him";
}

} // namespace shadowgame
