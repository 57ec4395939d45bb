// Save records of play states, joint limits and the controller: round trips, older versions,
// unknown versions and short records.

#include "motion/animation/AnimationClip.h"
#include "motion/animation/JointLimit.h"
#include "tests/motion/animation/AnimFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

namespace animsavetest {

using namespace animtest;

template <typename Save>
std::string bytesOf(Save save)
{
    std::FILE* file = std::tmpfile();
    save(file);
    std::fflush(file);
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        bytes.clear();
    std::fclose(file);
    return bytes;
}

template <typename Load>
bool loadFrom(const std::string& bytes, Load load)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const bool ok = load(file);
    std::fclose(file);
    return ok;
}

std::string f32(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return std::string{static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                       static_cast<char>(bits >> 24)};
}

std::int32_t clipOf(const QOAnimCon& controller, QOAnimCon::Slot slot)
{
    const AnimationClip* clip = controller.state(slot).clip;
    return clip ? clip->animationId : -1;
}

// Sizes of the controller record's parts.
constexpr std::size_t itemProcessSize = 136 + 12;
constexpr std::size_t firstPartSize = 4 + itemProcessSize + 4 + 43 + 2 * (4 + 128);

class AnimSave : public AnimTest {
protected:
    // Lower body locked on Wave, the upper body half way into Walk, idle Rest, a head joint.
    std::unique_ptr<QOAnimCon> busyController()
    {
        auto controller = makeController();
        controller->setIdleAnimation(Rest);
        AnimRequest wave = request(Wave, lockLowerBody);
        wave.callbacks[CallbackContact] = {RecordA, 3, 4};
        wave.mask = AnimPlayState::FlagSound;
        controller->playAnimation(wave);
        AnimRequest walk = request(Walk);
        walk.speed = 1.5f;
        controller->transitionToAnimation(walk);
        controller->update(90);
        const std::int32_t include[] = {Torso, LeftThigh};
        controller->setIncludeBones(include, 2);
        auto joint = std::make_unique<JointLimit>();
        joint->setBone(Head);
        joint->setTargetPoint(Vector3(-50, 100, 90));
        controller->addBoneController(std::move(joint));
        controller->updateBoneControllers(50);
        return controller;
    }
};

TEST_F(AnimSave, EmptyPlayStateIsVersionAndNoClip)
{
    AnimPlayState empty;
    const std::string bytes = bytesOf([&](std::FILE* f) { empty.save(f); });
    EXPECT_EQ(bytes, f32(1.0f) + std::string("\xFF\xFF\xFF\xFF", 4));
    AnimPlayState loaded;
    EXPECT_TRUE(loadFrom(bytes, [&](std::FILE* f) { return loaded.load(f, nullptr); }));
    EXPECT_EQ(loaded.clip, nullptr);
    EXPECT_FALSE(loadFrom(f32(1.1f) + bytes.substr(4), [&](std::FILE* f) { return loaded.load(f, nullptr); }));
}

TEST_F(AnimSave, ControllerRecordRoundTrips)
{
    auto controller = busyController();
    const std::string bytes = bytesOf([&](std::FILE* f) { EXPECT_EQ(controller->save(f), 1); });
    ASSERT_FALSE(bytes.empty());

    auto loaded = std::make_unique<QOAnimCon>();
    ASSERT_TRUE(loadFrom(bytes, [&](std::FILE* f) { return loaded->load(f) == 1; }));
    EXPECT_EQ(bytesOf([&](std::FILE* f) { loaded->save(f); }), bytes);
    EXPECT_EQ(clipOf(*loaded, QOAnimCon::PrimaryLower), Wave);
    EXPECT_EQ(clipOf(*loaded, QOAnimCon::TransitionUpper), Walk);
    EXPECT_EQ(loaded->getIdleAnimation(), Rest);
    EXPECT_FALSE(loaded->state(QOAnimCon::PrimaryLower).locked);
    EXPECT_EQ(loaded->state(QOAnimCon::PrimaryLower).callbacks[CallbackContact].function,
              controller->state(QOAnimCon::PrimaryLower).callbacks[CallbackContact].function);
    EXPECT_EQ(loaded->state(QOAnimCon::TransitionUpper).time, controller->state(QOAnimCon::TransitionUpper).time);
    EXPECT_EQ(loaded->boneControllerCount(), 1);
    EXPECT_EQ(loaded->getCurrentAnimation(), Walk);
}

TEST_F(AnimSave, OlderVersionsReadTheirOwnFields)
{
    auto controller = busyController();
    const std::string bytes = bytesOf([&](std::FILE* f) { controller->save(f); });
    const std::size_t extras = 12 + 1 + 1 + 4 + 4 + 4 + (4 + 2 * 4) + 4;
    const std::size_t joints = 4 + JointLimit::recordSize;
    const std::string states = bytes.substr(firstPartSize + extras, bytes.size() - firstPartSize - extras - joints);
    const std::string first = bytes.substr(4, firstPartSize - 4);
    const std::string tail = bytes.substr(bytes.size() - joints);

    for (const auto& [record, hasJoints] : {std::pair{f32(1.0f) + first + states, false},
                                           std::pair{f32(1.1f) + first + states + tail, true}}) {
        auto loaded = std::make_unique<QOAnimCon>();
        ASSERT_TRUE(loadFrom(record, [&](std::FILE* f) { return loaded->load(f) == 1; }));
        EXPECT_EQ(clipOf(*loaded, QOAnimCon::PrimaryLower), Wave);
        EXPECT_EQ(loaded->boneControllerCount(), hasJoints ? 1 : 0);
    }
}

TEST_F(AnimSave, UnknownVersionsAndShortRecordsFailTheLoad)
{
    auto controller = busyController();
    const std::string bytes = bytesOf([&](std::FILE* f) { controller->save(f); });
    for (float version : {1.3f, 2.0f, 0.0f}) {
        QOAnimCon loaded;
        EXPECT_FALSE(loadFrom(f32(version) + bytes.substr(4), [&](std::FILE* f) { return loaded.load(f) == 1; }));
    }
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        QOAnimCon loaded;
        EXPECT_FALSE(loadFrom(bytes.substr(0, size), [&](std::FILE* f) { return loaded.load(f) == 1; }))
            << "cut at " << size;
    }
    // A play state naming a callback outside the table (the idle state's contact index, after the
    // version, id and 45 bytes of fields), and a joint limit of another version.
    const std::size_t firstState = firstPartSize + 12 + 1 + 1 + 4 + 4 + 4 + 12 + 4;
    std::string badIndex = bytes;
    badIndex.replace(firstState + 53, 4, std::string("\x40\0\0\0", 4));
    QOAnimCon loaded;
    EXPECT_FALSE(loadFrom(badIndex, [&](std::FILE* f) { return loaded.load(f) == 1; }));
    std::string badJoint = bytes;
    badJoint.replace(bytes.size() - JointLimit::recordSize, 4, f32(1.5f));
    QOAnimCon other;
    EXPECT_FALSE(loadFrom(badJoint, [&](std::FILE* f) { return other.load(f) == 1; }));
}

TEST_F(AnimSave, JointLimitRecordIs124Bytes)
{
    JointLimit joint;
    joint.setBone(Head);
    joint.setFirstLimits(-1.0f, 1.0f);
    joint.setTargetPoint(Vector3(1, 2, 3));
    joint.current[1] = 0.25f;
    joint.release();
    const std::string bytes = bytesOf([&](std::FILE* f) { joint.save(f); });
    ASSERT_EQ(bytes.size(), 124u);
    JointLimit loaded;
    ASSERT_TRUE(loadFrom(bytes, [&](std::FILE* f) { return loaded.load(f); }));
    EXPECT_EQ(bytesOf([&](std::FILE* f) { loaded.save(f); }), bytes);
    EXPECT_EQ(loaded.released, 1);
    EXPECT_EQ(loaded.target, Vector3(1, 2, 3));
}

} // namespace animsavetest
